/*
 * Scripts spawn fighters, read and change battle variables and declare the outcome of a running
 * battle through these calls. An answer is written before the work starts, so an early return
 * leaves a complete result; outside an active battle nothing is changed. The spawn natives differ
 * only in side and passiveness and meet in spawnAs and spawnFighter. setVar and addVar meet in
 * setBattleVar, which stores a copy, logs it and then calls the event handlers of fighters and
 * level. Those handlers run before the native returns and may change the battle themselves.
 */
#include "core/natives/battle_natives.h"

#include "core/battle/battle_log.h"
#include "core/natives/native_args.h"
#include "core/world/world.h"
#include "core/world/world_services.h"
#include "script/runtime/hook_families.h"
#include "script/values/arena.h"
#include "script/values/binary_op.h"

#include <array>
#include <iterator>
#include <span>
#include <string>

namespace qm::natives::battleNatives {
namespace {

using Args = std::span<const Value>;

World* worldOf(void* context) { return static_cast<World*>(context); }

// A null world counts as no battle, so natives can pass an unchecked context through worldOf and
// test it here once.
bool inBattle(const World* world) { return world && world->battle.active == 1; }

// Writes value and error together, so that a native can return at any point after it without
// leaving an old error behind.
void answer(NativeResult& result, Value value)
{
    result.value = value;
    result.error = Error::None;
}

// "  var <name> = <value>"; a line the log cannot take is lost.
void logVariable(TextWriter* log, std::string_view name, const Value& value)
{
    // The log is optional; without one the value is not even formatted.
    if (!log) return;
    std::string printed;
    StringWriter writer(printed);
    if (!value.format(writer)) return;
    battleLog::writeLine(log, {battleLog::plain("  var "), battleLog::name(name), battleLog::plain(" = "),
                               battleLog::plain(printed), battleLog::plain("\n")});
}

// The spawn side the natives pass (0 enemy, 1 hero, 2 civilian) as the
// battle's side, with its word in the battle log.
struct SpawnSide {
    BattleSide side;
    std::string_view word;
};

// Indexed by the spawn side number, so the order must match the 0, 1 and 2 that spawnEnemy,
// spawnHero and spawnCivilian pass.
constexpr SpawnSide kSpawnSides[] = {
    {BattleSide::Enemy, "enemy"},
    {BattleSide::Hero, "hero"},
    {BattleSide::Civilian, "civilian"},
};

// "  spawn <name> <side> at <x>,<y> on turn <turn>".
void logSpawn(TextWriter* log, std::string_view name, std::string_view side, int32_t x, int32_t y, int32_t turn)
{
    battleLog::writeLine(log, {battleLog::plain("  spawn "), battleLog::name(name), battleLog::plain(" "),
                               battleLog::plain(side),
                               battleLog::plain(" at " + std::to_string(x) + "," + std::to_string(y) + " on turn " +
                                                std::to_string(turn) + "\n")});
}

// Only records the outcome; nothing is ended here. A later declaration overwrites the winner of an
// earlier one.
Status declare(World& world, bool won)
{
    world.battle.declaredOutcome.declared = 1;
    world.battle.declaredOutcome.won = won ? 1 : 0;
    return success();
}

} // namespace

// The variable is stored before anyone is told, so a handler that reads it back finds the new
// value. Fighters hear of it first and the level last. The first handler that fails ends the round
// with its error, and the variable keeps its new value.
Status setBattleVar(BattleState& battle, World& world, Runtime& runtime, std::string_view name, const Value& value)
{
    // The event lookups come first: a foundation without them is an engine fault.
    const TraitMethod& fighterEvent = traits::hookMethod<"Fighter.OnVar">();
    const TraitMethod& levelEvent = traits::hookMethod<"Battle.OnVar">();
    // The map holds the value beyond this call, so it gets a copy in the string arena and not the
    // script's own.
    QM_TRY_ASSIGN(const Value stored, value.clone(world.stringArena));
    std::string_view key;
    QM_TRY(catchOutOfMemory([&]() -> Status {
        auto found = battle.variables.find(name);
        // Only a new name is copied into the arena; setting a known variable again reuses the key
        // the map already holds. The nil put in here is replaced just below, where both cases
        // meet.
        if (found == battle.variables.end()) {
            QM_TRY_ASSIGN(key, arena::copyText(world.stringArena, name));
            found = battle.variables.emplace(key, Value::nil()).first;
        }
        found->second = stored;
        // From here on the map's own key is used, as its characters stay put whatever becomes of
        // the caller's name.
        key = found->first;
        return success();
    }));
    logVariable(battle.battleLog, key, stored);
    // A handler may spawn fighters: the list is read afresh at each step.
    for (size_t index = 0; index < battle.fighters.size(); ++index) {
        const BattleFighter& fighter = battle.fighters[index];
        // The trait bit first: most fighters handle nothing, and it spares
        // reading the rest of their entry.
        if (!fighter.object || !traits::bit<"OnVar">(*fighter.object)) continue;
        if (fighter.side == BattleSide::Neutral || fighter.removed) continue;
        // Built afresh for each fighter, so that every handler starts from the same name and
        // value.
        std::array<Value, 2> args = {Value::ofString(key), stored};
        // The fighter reference is not used after this call, since a handler that spawns may have
        // moved the list. A fighter it adds at the end is reached by this same loop.
        QM_TRY(runtime.callEvent(*fighter.object, fighterEvent, args).error);
    }
    if (!world.currentLevel) return success();
    std::array<Value, 2> args = {Value::ofString(key), stored};
    return runtime.callEvent(*world.currentLevel, levelEvent, args).error;
}

Result<Value> spawnFighter(World& world, std::span<const Value> args, uint8_t spawnSide, bool passive)
{
    // The side is checked before it is used as an index, and too few arguments give nil, not an
    // error.
    if (world.battle.active != 1 || args.size() < 3 || spawnSide >= std::size(kSpawnSides)) return Value::nil();
    const int32_t x = args[1].toInt();
    const int32_t y = args[2].toInt();
    const SpawnSide& side = kSpawnSides[spawnSide];
    QM_TRY_ASSIGN(Object* const made,
                  world.services.battleActions->addFighterAt(world, textArg(args, 0), x, y, side.side, passive));
    // No fighter without an error is a normal outcome: the script gets nil and no spawn line is
    // logged.
    if (!made) return Value::nil();
    logSpawn(world.battle.battleLog, made->name, side.word, x, y, world.battle.turn);
    // The object's own name lives as long as the World.
    return Value::ofString(made->name);
}

namespace {

void spawnAs(NativeResult& result, void* context, const Value* argv, uint32_t count, uint8_t spawnSide, bool passive)
{
    answer(result, Value::nil());
    // Checked here because spawnFighter takes the world by reference.
    if (!context) return;
    // An error goes into the result's error field and leaves the nil in place; otherwise the value
    // is the new fighter's name, or nil if none was made.
    const Result<Value> spawned = spawnFighter(*worldOf(context), Args(argv, count), spawnSide, passive);
    if (!spawned) result.error = spawned.error();
    else result.value = *spawned;
}

} // namespace

void spawnEnemy(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    spawnAs(result, context, argv, count, 0, false);
}

void spawnHero(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    spawnAs(result, context, argv, count, 1, false);
}

void spawnCivilian(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    // A civilian is passive unless its fourth argument says "normal"; any
    // other non-empty word is refused.
    bool passive = true;
    // An absent, empty or non-string fourth argument keeps the civilian passive, just as the word
    // "dummy" does.
    if (count > 3 && argv[3].isString() && !argv[3].asString().empty()) {
        const std::string_view mode = argv[3].asString();
        if (mode == "normal") {
            passive = false;
        } else if (mode != "dummy") {
            // The refusal returns before spawnAs, which would have written the answer, so it is
            // written here.
            answer(result, Value::nil());
            return;
        }
    }
    spawnAs(result, context, argv, count, 2, passive);
}

void win(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    // Stays 0 when no battle is active, so the script can tell that its declaration was not taken.
    answer(result, Value::ofInt(0));
    if (!inBattle(worldOf(context))) return;
    (void)declare(*worldOf(context), true);
    result.value = Value::ofInt(1);
}

void lose(NativeResult& result, void* context, Runtime&, Object*, const Value*, uint32_t)
{
    answer(result, Value::ofInt(0));
    if (!inBattle(worldOf(context))) return;
    (void)declare(*worldOf(context), false);
    result.value = Value::ofInt(1);
}

void getVar(NativeResult& result, void* context, Runtime&, Object*, const Value* argv, uint32_t count)
{
    // Nil stands both for no battle and for a variable that was never set. The lookup uses find,
    // so reading an unknown name does not create it.
    answer(result, Value::nil());
    World* const world = worldOf(context);
    if (!inBattle(world)) return;
    const auto found = world->battle.variables.find(textArg(Args(argv, count), 0));
    if (found != world->battle.variables.end()) result.value = found->second;
}

void setVar(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    answer(result, Value::ofInt(0));
    World* const world = worldOf(context);
    const Args args(argv, count);
    if (!inBattle(world) || args.size() < 2) return;
    const Status status = setBattleVar(world->battle, *world, runtime, textArg(args, 0), args[1]);
    if (!status) {
        result.error = status.error();
        return;
    }
    // Answers the value as the script passed it, while the battle keeps the clone.
    result.value = args[1];
}

void addVar(NativeResult& result, void* context, Runtime& runtime, Object*, const Value* argv, uint32_t count)
{
    answer(result, Value::ofInt(0));
    World* const world = worldOf(context);
    const Args args(argv, count);
    if (!inBattle(world) || args.size() < 2) return;
    const std::string_view name = textArg(args, 0);
    Value current = Value::ofInt(0);
    const auto found = world->battle.variables.find(name);
    // A variable that is unset or nil counts as int 0: adding 5 to a new one stores 5, and adding
    // 3 after that stores 8.
    if (found != world->battle.variables.end() && !found->second.isNil()) current = found->second;
    const Value sum = Value::binaryOp(BinaryOp::Add, current, args[1]);
    // The sum takes the same path as a plain set, so it is logged and the handlers are called even
    // when the addition changed nothing.
    const Status status = setBattleVar(world->battle, *world, runtime, name, sum);
    if (!status) {
        result.error = status.error();
        return;
    }
    result.value = sum;
}

} // namespace qm::natives::battleNatives
