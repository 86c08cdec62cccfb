/*
 * Lets classic battle scripts act on the world: place props and fighters, read and change fighter
 * values, query tiles and sides, end the heroes' turn and lay a bomb. Each native first writes a
 * default answer, then checks the world, the arguments and, where needed, the battle or grid, so
 * an early return leaves a valid answer behind. Natives that act on an object resolve it from the
 * first argument, then write to its variables or its host record. Failures travel in result.error,
 * apart from the value. The state they share is the World behind the context pointer, above all
 * its battle, geometry and runtime arena.
 */
#include "core/natives/classic_battle_natives.h"

#include "core/battle/battle_log.h"
#include "core/classes/archetype_objects.h"
#include "core/objects/call_by_name.h"
#include "core/camera/projection.h"
#include "core/natives/native_args.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "core/world/world_services.h"
#include "platform/text.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"
#include "script/values/names.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

namespace qm::natives::classicBattle {
namespace {

using Args = std::span<const Value>;

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr int32_t kAiModeTarget = 1;

// The cast is unchecked and passes null through, so every native tests the pointer before using
// it.
World* contextWorld(void* context) { return static_cast<World*>(context); }

// Sets both fields, so it must run before anything that can fail: a later call would wipe an error
// already stored.
void startAnswer(NativeResult& result, Value value)
{
    result.value = value;
    result.error = Error::None;
}

// The object the first argument names through objectArg; none when it has
// none (an error of the missing-name count is the native's).
Object* namedObject(NativeResult& result, World& world, Runtime& runtime, Args args)
{
    // Callers see null both for a failed lookup and for one that found nothing, and simply return;
    // only the failure leaves an error in the result.
    const Result<Object*> found = objectArg(runtime, world.missingNames, args);
    if (!found) {
        result.error = found.error();
        return nullptr;
    }
    return *found;
}

// Accepts null, so it also serves as the null test after a lookup. A true answer guarantees a
// host, which the callers then dereference without another check.
bool isActor(const Object* object) { return object && object->host && object->host->kind == HostKind::Actor; }

std::string_view sideName(BattleSide side)
{
    // These are the words that nearest compares with the script's side argument. Any side not
    // listed, the heroes' included, reads as "hero".
    switch (side) {
    case BattleSide::Enemy: return "enemy";
    case BattleSide::Neutral: return "neutral";
    case BattleSide::Civilian: return "civilian";
    default: return "hero";
    }
}

// "angle" keeps its declared kind: an int takes the radians truncated.
void storeAngle(Object& object, float radians)
{
    VarSlot* const slot = objectVars::angle(object);
    if (!slot) return;
    // 90 degrees arrive here as about 1.5708: a float slot keeps that, an int slot holds 1. A slot
    // of another kind is left untouched.
    if (slot->kind == TypeKind::Float) slot->value = Value::ofFloat(radians);
    else if (slot->kind == TypeKind::Int) slot->value = Value::ofInt(Value::ofFloat(radians).toInt());
}

} // namespace

void placeProp(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    // The grid is tested here because the projection below dereferences it.
    if (!world || args.size() < 4 || !world->geometry.grid) return;
    Object* const prop = namedObject(result, *world, runtime, args);
    if (!isActor(prop)) return;
    // The coordinates stay fractional, so a prop can stand anywhere within a tile, whereas appear
    // works from whole columns and rows.
    const auto at = projection::gridPoint(*world->geometry.grid, args[1].toFloat(), args[2].toFloat());
    objectVars::setPosition(*prop, at.x, at.y, at.z);
    storeAngle(*prop, args[3].toFloat() * kDegreesToRadians);
    prop->host->actor.placed = 1;
    result.value = Value::ofInt(1);
}

void appear(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    if (!world || args.size() < 5) return;
    Object* const fighter = namedObject(result, *world, runtime, args);
    if (!isActor(fighter)) return;
    const int32_t column = args[1].toInt();
    const int32_t row = args[2].toInt();
    // Without a grid only the standing position is skipped; the request below is still recorded.
    if (world->geometry.grid) {
        // The centre of a footprint of 1, 2 or 3 tiles a side.
        const int32_t footprint = varInt<"footprint_tiles">(*fighter);
        // The variable counts tiles in all, not per side: 1 gives 0.5, 4 gives 1.0 and 9 gives
        // 1.5. A fighter of 4 tiles at column 3 is thus centred at 4.0, the line between its two
        // columns.
        const float centre = footprint < 4 ? 0.5f : footprint < 9 ? 1.0f : 1.5f;
        const auto at = projection::gridPoint(*world->geometry.grid, static_cast<float>(column) + centre,
                                              static_cast<float>(row) + centre);
        objectVars::setPosition(*fighter, at.x, at.y, at.z);
        fighter->host->actor.placed = 1;
    }
    // The request is written in place on the host, so a second call replaces the first one's tile
    // and numbers.
    AppearRequest& request = fighter->host->appear;
    request.column = column;
    request.row = row;
    request.numbers = {args[3].toInt(), args[4].toInt()};
    request.set = 1;
}

void isFreeTile(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    if (!world || world->battle.active != 1 || args.size() < 2) return;
    const BattleState& battle = world->battle;
    const int32_t column = args[0].toInt();
    const int32_t row = args[1].toInt();
    // The signs are tested before the casts, so a negative coordinate is never turned into a large
    // unsigned one.
    if (column < 0 || row < 0 || static_cast<uint32_t>(column) >= battle.columns ||
        static_cast<uint32_t>(row) >= battle.rows)
        return;
    // Cells are stored row by row: with 10 columns, column 3 of row 2 is cell 23.
    const size_t cell = static_cast<size_t>(row) * battle.columns + static_cast<size_t>(column);
    // The two lists treat a missing cell in opposite ways: beyond the end of walkBlocks it counts
    // as not blocked, beyond the end of occupancy it counts as taken. A battle without occupancy
    // data therefore has no free tiles.
    const bool blocked = cell < battle.walkBlocks.size() && battle.walkBlocks[cell] == 1;
    const bool taken = cell >= battle.occupancy.size() || battle.occupancy[cell] != kNoFighter;
    if (!blocked && !taken) result.value = Value::ofInt(1);
}

void getHp(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    if (!world) return;
    // Any object will do here, not just an actor. An answer of 0 can mean a health of 0 or no such
    // object.
    if (const Object* const fighter = namedObject(result, *world, runtime, Args(argv, count)))
        result.value = Value::ofInt(objectVars::hpInt(*fighter));
}

void setHp(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    // A wrong kind of value leaves before the name is even looked up, so such a call cannot report
    // a lookup error.
    if (!world || args.size() < 2 || !args[1].isInt()) return;
    Object* const fighter = namedObject(result, *world, runtime, args);
    if (!fighter) return;
    const int32_t hp = args[1].asInt();
    objectVars::setHp(*fighter, hp);
    // The health is already stored at this point; these conditions decide only whether the log
    // gets a line.
    if (!runtime.inNative || world->battle.active != 1) return;
    battleLog::writeLine(world->battle.battleLog, {battleLog::plain("  "), battleLog::name(fighter->name),
                                                    battleLog::plain(": hp set " + std::to_string(hp) + "\n")});
}

void setWeaponSkill(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv,
                    uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    if (!world || args.size() < 3) return;
    Object* const fighter = namedObject(result, *world, runtime, args);
    if (!isActor(fighter)) return;
    // The weapon is named by its classic id.
    const int32_t classicId = args[1].toInt();
    const int32_t level = args[2].toInt();
    HostList<WeaponSkill>& skills = fighter->host->weaponSkills;
    // The first entry with the id is updated and ends the search, so a repeated call changes the
    // level instead of adding a second entry.
    for (uint32_t index = 0; index < skills.size(); ++index) {
        if (skills[index].classicId != classicId) continue;
        // Reading goes through the plain index, but changing an entry has to go through writable,
        // which is given the world's arena and can fail; the level is then left as it was.
        const Result<WeaponSkill*> entry = skills.writable(world->runtime.worldArena(), index);
        if (!entry) {
            result.error = entry.error();
            return;
        }
        (*entry)->level = level;
        return;
    }
    // Reached only when no entry has the id. The new entry's last field starts at 0, while an
    // update above leaves that field alone.
    const Status added = skills.push(world->runtime.worldArena(), WeaponSkill{classicId, level, 0});
    if (!added) result.error = added.error();
}

void setLevel(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    if (!world || args.size() < 2) return;
    // Looks the name up directly in the runtime, unlike the natives that use namedObject, so an
    // unknown name ends the call with no error.
    Object* const fighter = runtime.findObject(textArg(args, 0));
    if (!fighter) return;
    const int32_t level = args[1].toInt();
    int32_t experience = 0;
    // The first row of the level decides. If no row matches, experience is set to 0 and the level
    // is stored all the same.
    for (const rows::ExpLevelRow& row : world->rules.lookupTables().rows<rows::ExpLevelRow>()) {
        if (row.level != level) continue;
        experience = row.exp;
        break;
    }
    setVarInt<"experience">(*fighter, experience);
    setVarInt<"level">(*fighter, level);
}

void turnNumber(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    startAnswer(result, Value::ofInt(0));
    const World* const world = contextWorld(context);
    if (world && world->battle.active == 1) result.value = Value::ofInt(world->battle.turn);
}

void nearest(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::nil());
    World* const world = contextWorld(context);
    if (!world || world->battle.active != 1 || args.size() < 2 || !args[0].isList()) return;
    const std::span<const Value> tile = args[0].asList();
    if (tile.size() < 2) return;
    // Held in 64 bits so that the differences and squares below are too: a distance of 100000
    // tiles squares to 10000000000, more than 32 bits can hold.
    const int64_t column = tile[0].toInt();
    const int64_t row = tile[1].toInt();
    const std::string_view wanted = textArg(args, 1);
    Object* best = nullptr;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (const BattleFighter& fighter : world->battle.fighters) {
        // An unknown side word matches no fighter, which leaves the answer nil.
        if (fighter.removed || !fighter.object || !text::equalsIgnoreCase(sideName(fighter.side), wanted)) continue;
        const int64_t dx = fighter.tile[0] - column;
        const int64_t dy = fighter.tile[1] - row;
        const int64_t distance = dx * dx + dy * dy;
        // Squared distances order the same as real ones, so no root is needed. Seen from [0, 0],
        // fighters at (3, 4) and (5, 0) both score 25, and the equality here keeps the earlier
        // one.
        if (distance >= bestDistance) continue;
        bestDistance = distance;
        best = fighter.object;
    }
    if (best) result.value = best->asValue();
}

void endTurn(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    if (!world || world->battle.active != 1) return;
    BattleState& battle = world->battle;
    // Only an action running in the player phase defers the end; in every other case the service
    // is called at once and its error is passed on.
    if (battle.phase == BattlePhase::Player && battle.action.kind != BattleActionKind::None) {
        // The battle tick ends the turn once the running action is over.
        battle.endTurnRequested = 1;
        return;
    }
    const Status ended = world->services.battleActions->endHeroTurn(battle, *world);
    if (!ended) result.error = ended.error();
}

namespace {

// Calls the hook without arguments and keeps just the error, the form the bomb's creation steps
// check one by one.
Error raiseEvent(World& world, Object& object, const TraitMethod& method)
{
    return world.runtime.callEvent(object, method, {}).error;
}

// Lays the large time bomb of the first such Device row on the tile: its
// object named by the row's prefix and the next spawn number, counting down
// the row's turns; whether it was laid.
Result<bool> layLargeBomb(World& world, int32_t column, int32_t row)
{
    const std::span<const rows::DeviceRow> devices = world.rules.current().rows<rows::DeviceRow>();
    const auto device = std::find_if(devices.begin(), devices.end(), [](const rows::DeviceRow& candidate) {
        return candidate.kind == rows::DeviceKind::LargeBomb;
    });
    if (device == devices.end()) return false;
    // Raised before the steps that can fail and never lowered again, so a failed attempt uses up
    // its number: after 6, the next bomb is number 7 even if that one was not laid.
    ++world.battle.spawnCounter;
    names::NumberedName field{};
    QM_TRY_ASSIGN(const std::string_view numbered, names::appendNumber(field, device->prefix, world.battle.spawnCounter));
    // The numbered text is built in the local field, so the object's name needs a copy in the
    // world's arena that outlasts this call.
    QM_TRY_ASSIGN(const std::string_view name, arena::copyText(world.runtime.worldArena(), numbered));
    // An actor, as every device on the grid, so that the level draws it.
    ClassRecord record = Host::blank();
    record.kind = HostKind::Actor;
    // Both values start from the row's timer, so the countdown begins at its full length.
    record.timed.turnCounter = device->timer;
    record.timed.countdown = device->timer;
    QM_TRY_ASSIGN(Object* const bomb, world::createFromArchetype(world, name, device->archetype, record));
    if (!bomb) return false;
    // Read once before any script runs, so both hooks below are raised or both skipped. The order
    // is init, Object.OnCreate, post_init, Actor.OnStart, and the first error ends the sequence
    // with the bomb already created but not yet positioned.
    const bool blocks = world.archetypeResolver != nullptr;
    QM_TRY(world::callByName(world.runtime, *bomb, "init", {}).error);
    if (blocks) {
        QM_TRY(raiseEvent(world, *bomb, traits::hookMethod<"Object.OnCreate">()));
    }
    QM_TRY(world::callByName(world.runtime, *bomb, "post_init", {}).error);
    if (blocks) {
        QM_TRY(raiseEvent(world, *bomb, traits::hookMethod<"Actor.OnStart">()));
    }
    // The half tile puts the bomb at the centre: tile (4, 7) becomes (4.5, 7.5). This follows the
    // scripts, so it replaces any position they have set.
    const auto at = projection::gridPoint(*world.geometry.grid, static_cast<float>(column) + 0.5f,
                                          static_cast<float>(row) + 0.5f);
    objectVars::setPosition(*bomb, at.x, at.y, at.z);
    if (bomb->host) {
        bomb->host->actor.placed = 1;
        world.services.animation->pickIdle(*bomb);
    }
    return true;
}

} // namespace

void putLargeTimeBomb(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    // layLargeBomb dereferences the grid without a test of its own and relies on this check. The
    // bounds below also come from this grid, not from the battle's columns and rows, and no active
    // battle is required.
    if (!world || args.size() < 2 || !world->geometry.grid) return;
    const int32_t column = args[0].toInt();
    const int32_t row = args[1].toInt();
    const LevelGrid& grid = *world->geometry.grid;
    if (column < 0 || row < 0 || static_cast<uint32_t>(column) >= grid.width || static_cast<uint32_t>(row) >= grid.height)
        return;
    // There are three outcomes: an error, false when no device row or object was available, which
    // keeps the answer 0, and true, which answers 1.
    const Result<bool> laid = layLargeBomb(*world, column, row);
    if (!laid) result.error = laid.error();
    else if (*laid) result.value = Value::ofInt(1);
}

void lockTarget(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    const Args args(argv, count);
    startAnswer(result, Value::ofInt(0));
    World* const world = contextWorld(context);
    if (!world) return;
    Object* const enemy = namedObject(result, *world, runtime, args);
    if (!isActor(enemy)) return;
    // The name is kept on the host after the call, hence the copy into the arena. It is made
    // before either write, so running out of memory leaves the enemy unchanged. The target is not
    // looked up here, only its name is stored.
    const Result<std::string_view> target = arena::copyText(runtime.worldArena(), textArg(args, 1));
    if (!target) {
        result.error = target.error();
        return;
    }
    enemy->host->forcedTargetName = *target;
    setVarInt<"ai_mode">(*enemy, kAiModeTarget);
}

} // namespace qm::natives::classicBattle
