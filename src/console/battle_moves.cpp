#include "console/battle_moves.h"

#include "battle/spawn/fighter_spawn.h"
#include "combat/blast/explosions.h"
#include "combat/strike/fighter_damage.h"
#include "combat/strike/fighter_states.h"
#include "console/object_lookup.h"
#include "console/safe_names.h"
#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"
#include "script/traits/traits.h"
#include "ui/play/battle_clicks.h"
#include "ui/play/hero_selection.h"
#include "ui/play/party_actions.h"

#include <array>

namespace qm::console {
namespace {

Object* fighterNamed(World& world, std::string_view name)
{
    Object* object = findHosted(world, name);
    return object != nullptr && object->host->kind == HostKind::Actor ? object : nullptr;
}

bool insideGrid(const BattleState& battle, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < int64_t{battle.columns} && y < int64_t{battle.rows};
}

size_t cellOf(const BattleState& battle, int64_t x, int64_t y)
{
    return static_cast<size_t>(y) * battle.columns + static_cast<size_t>(x);
}

// Every cell of the square inside the grid, not walk-blocked, free or the fighter's own.
bool squareFits(const BattleState& battle, int64_t x, int64_t y, uint32_t footprint, uint16_t index)
{
    for (uint32_t dy = 0; dy < footprint; ++dy)
        for (uint32_t dx = 0; dx < footprint; ++dx) {
            if (!insideGrid(battle, x + dx, y + dy)) return false;
            const size_t cell = cellOf(battle, x + dx, y + dy);
            if (cell < battle.walkBlocks.size() && (battle.walkBlocks[cell] & 1) != 0) return false;
            if (cell >= battle.occupancy.size()) return false;
            if (battle.occupancy[cell] != kNoFighter && battle.occupancy[cell] != index) return false;
        }
    return true;
}

void fillSquare(BattleState& battle, std::array<int32_t, 2> tile, uint32_t footprint, uint16_t value)
{
    for (uint32_t dy = 0; dy < footprint; ++dy)
        for (uint32_t dx = 0; dx < footprint; ++dx)
            if (insideGrid(battle, int64_t{tile[0]} + dx, int64_t{tile[1]} + dy)) {
                const size_t cell = cellOf(battle, int64_t{tile[0]} + dx, int64_t{tile[1]} + dy);
                if (cell < battle.occupancy.size()) battle.occupancy[cell] = value;
            }
}

// The fighter's object at the world point of its footprint's centre.
void placeAtFootprint(World& world, const BattleFighter& fighter)
{
    if (!world.geometry.grid) return;
    const float half = static_cast<float>(fighter.footprint) / 2.0f;
    const WorldPoint point =
        projection::tileToWorld(world.rules, world.levelName, *world.geometry.grid,
                                static_cast<float>(fighter.tile[0]) + half, static_cast<float>(fighter.tile[1]) + half);
    objectVars::setPosition(*fighter.object, point.x, point.y, point.z);
}

Status putFighter(CommandContext& context)
{
    World& world = context.world;
    Object* object = fighterNamed(world, context.tokens.nextOrEmpty());
    const auto x = intToken(context.tokens.next());
    const auto y = intToken(context.tokens.next());
    if (object == nullptr || !x || !y) {
        printUsage(context.out, "put <fighter> x y");
        return success();
    }
    const bool moved = moveFighterTo(world.battle, world, *object, *x, *y);
    context.out += text::cat(object->name, " -> ", *x, ",", *y, ": ", moved ? "ok" : "occupied", "\n");
    return success();
}

Status spawnFighter(CommandContext& context)
{
    const auto file = context.tokens.next();
    const auto x = intToken(context.tokens.next());
    const auto y = intToken(context.tokens.next());
    if (!file || !x || !y) {
        printUsage(context.out, "spawn <file.ftr> x y");
        return success();
    }
    Object* made = nullptr;
    if (classFileSafe(*file)) {
        QM_TRY_ASSIGN(made, battle::addFighterAt(context.world, *file, *x, *y, BattleSide::Hero, false));
    }
    if (made == nullptr)
        context.out += text::cat("cannot spawn ", *file, " at ", *x, ",", *y, "\n");
    else
        context.out += text::cat(made->name, " -> ", *x, ",", *y, "\n");
    return success();
}

Status winBattle(CommandContext& context)
{
    World& world = context.world;
    BattleState& battle = world.battle;
    for (BattleFighter& fighter : battle.fighters) {
        if (fighter.removed != 0 || fighter.object == nullptr || !traits::bit<"Leaves">(*fighter.object)) continue;
        if (battle.leavesPending == 0) fillSquare(battle, fighter.tile, fighter.footprint, kNoFighter);
        battle.leavesPending = 0;
        fighter.removed = 1;
        if (fighter.object->host != nullptr) fighter.object->host->deleted |= 1;
        fighter.object->enabled = 0;
        break;
    }
    for (size_t i = 0; i < battle.fighters.size(); ++i) {
        BattleFighter& fighter = battle.fighters[i];
        if (fighter.side != BattleSide::Enemy || fighter.removed != 0 || fighter.object == nullptr) continue;
        const int32_t amount = std::max(varInt<"hp">(*fighter.object), 1);
        QM_TRY(battle::dealDamage(battle, world, static_cast<uint16_t>(i), amount, 0));
    }
    context.out += "enemies killed\n";
    return success();
}

void loseBattle(CommandContext& context)
{
    World& world = context.world;
    for (BattleFighter& fighter : world.battle.fighters) {
        if (fighter.side != BattleSide::Hero || fighter.removed != 0 || fighter.object == nullptr) continue;
        Object& object = *fighter.object;
        (void)setVarInt<"hp">(object, 0);
        fighter.removed = 1;
        if (ActorAnimation* animation = world.services.animation)
            animation->playAnim(object, animation->findAnim(object, "death"), false, true);
        if (object.host != nullptr) object.host->deathMark = 1;
    }
    context.out += "heroes killed\n";
}

Status explodeFighter(CommandContext& context)
{
    World& world = context.world;
    Object* object = findHosted(world, context.tokens.nextOrEmpty());
    if (object == nullptr) {
        context.out += "no object\n";
        return success();
    }
    const auto index = fighterIndex(world.battle, *object);
    if (!index) {
        context.out += "not a fighter\n";
        return success();
    }
    if (world.battle.fighters[*index].explodable == 0) {
        context.out += "not explosive\n";
        return success();
    }
    QM_TRY(battle::explode(world.battle, world, *index));
    // No action of its own: the record goes back to its "none" state.
    if (world.battle.action.kind == BattleActionKind::None) world.battle.action = BattleAction{};
    context.out += text::cat(object->name, " explodes\n");
    return success();
}

Status applyStateWord(CommandContext& context)
{
    World& world = context.world;
    Object* object = findHosted(world, context.tokens.nextOrEmpty());
    const std::string_view word = context.tokens.nextOrEmpty();
    struct StateWord {
        std::string_view word;
        battle::FighterState state;
    };
    constexpr std::array<StateWord, 4> kStates{{{"sleep", battle::FighterState::Sleep},
                                                {"freeze", battle::FighterState::Freeze},
                                                {"gas", battle::FighterState::Gas},
                                                {"burn", battle::FighterState::Burn}}};
    const StateWord* found = nullptr;
    for (const StateWord& state : kStates)
        if (text::equalsIgnoreCase(word, state.word)) found = &state;
    if (object == nullptr || found == nullptr) {
        printUsage(context.out, "state <fighter> sleep|freeze|gas|burn");
        return success();
    }
    const auto index = fighterIndex(world.battle, *object);
    if (!index) {
        context.out += "not a fighter\n";
        return success();
    }
    QM_TRY_ASSIGN(const bool applied, battle::applyState(world.battle, world, *index, static_cast<uint8_t>(found->state)));
    (void)applied;
    context.out += text::cat(object->name, ": ", word, "\n");
    return success();
}

Status endTurn(CommandContext& context)
{
    World& world = context.world;
    const BattlePhase before = world.battle.phase;
    if (world.services.battleActions != nullptr) QM_TRY(world.services.battleActions->endHeroTurn(world.battle, world));
    context.out += text::cat("turn ended (phase ", phaseWord(before), " -> ", phaseWord(world.battle.phase),
                             ", turn ", world.battle.turn, ")\n");
    return success();
}

Status defend(CommandContext& context)
{
    World& world = context.world;
    if (const auto name = context.tokens.next()) {
        Object* hero = fighterNamed(world, *name);
        if (hero == nullptr) {
            context.out += "no such hero\n";
            return success();
        }
        QM_TRY(ui::play::selectHero(world, hero->name));
    }
    QM_TRY(ui::play::defend(world.battle, world));
    context.out += text::cat("defend ", world.selectedHero, "\n");
    return success();
}

Status pushAt(CommandContext& context)
{
    const auto x = intToken(context.tokens.next());
    const auto y = intToken(context.tokens.next());
    if (!x || !y) {
        printUsage(context.out, "push x y");
        return success();
    }
    QM_TRY_ASSIGN(const bool started, ui::play::push(context.world.battle, context.world, {*x, *y}));
    context.out += started ? "pushing\n" : "cannot push\n";
    return success();
}

} // namespace

bool moveFighterTo(BattleState& battle, World& world, Object& object, int32_t x, int32_t y)
{
    if (battle.columns == 0 || battle.rows == 0) return false;
    const auto index = fighterIndex(battle, object);
    if (!index) return false;
    BattleFighter& fighter = battle.fighters[*index];
    if (!squareFits(battle, x, y, fighter.footprint, *index)) return false;
    fillSquare(battle, fighter.tile, fighter.footprint, kNoFighter);
    fighter.tile = {x, y};
    fillSquare(battle, fighter.tile, fighter.footprint, *index);
    if (ActorAnimation* animation = world.services.animation) animation->useWalkAnim(object);
    placeAtFootprint(world, fighter);
    return true;
}

Status runBattleMove(CommandContext& context)
{
    switch (context.code) {
    case Command::Put: return putFighter(context);
    case Command::Spawn: return spawnFighter(context);
    case Command::Win: return winBattle(context);
    case Command::Lose: loseBattle(context); return success();
    case Command::Explode: return explodeFighter(context);
    case Command::State: return applyStateWord(context);
    case Command::Endturn: return endTurn(context);
    case Command::Defend: return defend(context);
    case Command::Push: return pushAt(context);
    case Command::Aim: {
        uint8_t& aim = context.shell.cursor().aimMode;
        aim = aim != 0 ? 0 : 1;
        context.out += text::cat("aim ", aim != 0 ? "on" : "off", "\n");
        return success();
    }
    default:
        // Not available in this build: answered as a word the console does not know.
        context.out += text::cat("unknown command ", context.word, " (try help)\n");
        return success();
    }
}

} // namespace qm::console
