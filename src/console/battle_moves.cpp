/*
 * Carries out the console commands that change a battle: placing, spawning, killing, states,
 * blasts, pushes and turns. runBattleMove picks the handler and passes what it does not know to
 * runStrikeCommand. Moves go through squareFits, which only tests, and standOn, which keeps the
 * fighter's tile, the occupancy map and the object's world position in step. giveMedicineInBattle
 * and attackAsTurn first find a place to stand, then use takeTurn to open a heroes' turn for the
 * fighter, and only then start the real action.
 */
#include "console/battle_moves.h"

#include "battle/rules/medicine.h"
#include "battle/rules/walk_start.h"
#include "battle/spawn/fighter_spawn.h"
#include "combat/blast/explosions.h"
#include "combat/strike/fighter_damage.h"
#include "combat/strike/fighter_states.h"
#include "console/object_lookup.h"
#include "console/safe_names.h"
#include "core/battle/battle_grid.h"
#include "core/camera/projection.h"
#include "core/grid/aim_tiles.h"
#include "core/grid/attack_zone.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/weapon_class.h"
#include "script/runtime/hook_families.h"
#include "script/traits/traits.h"
#include "ui/play/battle_clicks.h"
#include "ui/play/hero_selection.h"
#include "ui/play/inventory_input.h"
#include "ui/play/party_actions.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace qm::console {
namespace {

// Takes 64-bit coordinates so that callers can add a footprint offset to any 32-bit tile without
// overflow.
bool insideGrid(const BattleState& battle, int64_t x, int64_t y)
{
    return x >= 0 && y >= 0 && x < int64_t{battle.columns} && y < int64_t{battle.rows};
}

// Row by row: with 8 columns, tile 2,3 is cell 26. The tile must already be known to lie inside
// the grid, because a negative number would turn into a huge index.
size_t cellOf(const BattleState& battle, int64_t x, int64_t y)
{
    return static_cast<size_t>(y) * battle.columns + static_cast<size_t>(x);
}

// Every cell of the square inside the grid, not walk-blocked, free or the fighter's own.
bool squareFits(const BattleState& battle, int64_t x, int64_t y, uint32_t footprint, uint16_t index)
{
    for (uint32_t dy = 0; dy < footprint; ++dy)
        for (uint32_t dx = 0; dx < footprint; ++dx) {
            // This test has to come before cellOf, which accepts only tiles inside the grid.
            if (!insideGrid(battle, x + dx, y + dy)) return false;
            const size_t cell = cellOf(battle, x + dx, y + dy);
            // Only the lowest bit blocks walking. A cell past the end of walkBlocks counts as
            // open, whereas one past the end of occupancy refuses the square.
            if (cell < battle.walkBlocks.size() && (battle.walkBlocks[cell] & 1) != 0) return false;
            if (cell >= battle.occupancy.size()) return false;
            // The fighter's own cells count as free so that a large one can shift by less than its
            // width: a footprint of 2 going from 4,4 to 5,4 still covers column 5.
            if (battle.occupancy[cell] != kNoFighter && battle.occupancy[cell] != index) return false;
        }
    return true;
}

// Writes the value whatever the cells held before, so a caller placing a fighter tests with
// squareFits first if others must not be overwritten. Passing kNoFighter frees the square. Cells
// outside the grid are skipped, which lets a square hang over the edge.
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
    // Without a grid in the geometry the object keeps its world position, though its tile may have
    // changed.
    if (!world.geometry.grid) return;
    // The tile is the corner with the lowest coordinates, so half the footprint leads to the
    // centre: at tile 4,6 a footprint of 1 gives 4.5,6.5 and a footprint of 2 gives 5,7.
    const float half = static_cast<float>(fighter.footprint) / 2.0f;
    const WorldPoint point =
        projection::tileToWorld(world.rules, world.levelName, *world.geometry.grid,
                                static_cast<float>(fighter.tile[0]) + half, static_cast<float>(fighter.tile[1]) + half);
    objectVars::setPosition(*fighter.object, point.x, point.y, point.z);
}

// The fighter takes its square: the old one freed, the new one filled, the
// walk animation on and the object at the square's centre.
void standOn(BattleState& battle, World& world, uint16_t index, std::array<int32_t, 2> tile)
{
    BattleFighter& fighter = battle.fighters[index];
    // The old square is freed while fighter.tile still names it, and before the new one is filled.
    // The two may overlap, and freeing last would wipe the shared cells.
    fillSquare(battle, fighter.tile, fighter.footprint, kNoFighter);
    fighter.tile = tile;
    fillSquare(battle, fighter.tile, fighter.footprint, index);
    if (ActorAnimation* animation = world.services.animation) animation->useWalkAnim(*fighter.object);
    placeAtFootprint(world, fighter);
}

// A fresh heroes' turn with the fighter selected, as its own turn would start.
void takeTurn(BattleState& battle, World& world, uint16_t index)
{
    // This must come before the phase changes, since settlePendingFighters does nothing outside
    // the Appear phase.
    settlePendingFighters(battle, world);
    battle.phase = BattlePhase::Player;
    battle.selected = index;
    battle.hasSelected = 1;
    // The selection is kept twice, as an index in the battle and as a name in the World, and both
    // have to name the same fighter.
    world.selectedHero.assign(battle.fighters[index].object->name);
}

// Diagonal steps cost the same as straight ones: from 1,1 to 4,3 the distance is 3. The
// subtraction is done in 64 bits so that distant tiles cannot overflow.
int64_t chebyshev(std::array<int32_t, 2> a, std::array<int32_t, 2> b)
{
    return std::max(std::abs(int64_t{a[0]} - b[0]), std::abs(int64_t{a[1]} - b[1]));
}

// The nearest enemy still standing to the tile; the first of equals.
std::optional<uint16_t> nearestEnemy(const BattleState& battle, std::array<int32_t, 2> from)
{
    std::optional<uint16_t> best;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < battle.fighters.size(); ++i) {
        const BattleFighter& fighter = battle.fighters[i];
        if (fighter.side != BattleSide::Enemy || fighter.removed != 0) continue;
        const int64_t distance = chebyshev(fighter.tile, from);
        // The strict comparison keeps the earlier fighter when two are equally near.
        if (!best || distance < bestDistance) {
            best = static_cast<uint16_t>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// What reachingAim needs to know of a weapon. The zone has to be set before the search, because
// reachingAim reads it without a null test.
struct WeaponReach {
    const rows::PatternRow* zone = nullptr;
    uint8_t kind = 0;
};

// The first aim tile from `from` whose strike reaches the target: an area
// weapon (a time bomb's kind, or a zone that covers tiles) when any open
// tile of the zone laid on the aim tile holds it, any other when the aim
// tile itself does.
std::optional<AttackTile> reachingAim(const BattleState& battle, const WeaponReach& weapon, uint16_t mover,
                                      std::array<int32_t, 2> from, uint16_t target)
{
    // The tiles are worked out as if the mover stood at `from`, so attackAsTurn can try many
    // places without moving the fighter. The answer is the first match in the order aimTiles lists
    // them.
    const core::GridView grid = core::gridView(battle);
    core::AimQuery query;
    query.from = from;
    query.mover = mover;
    query.weaponKind = weapon.kind;
    std::array<core::AimTile, 256> aims;
    const uint32_t count = core::aimTiles(grid, *weapon.zone, query, aims);
    for (uint32_t i = 0; i < count; ++i) {
        const core::AimTile& aim = aims[i];
        // The zone number is compared with the count before it is used as an index into effects.
        const bool area = weapon.kind == core::kTimeBombKind ||
                          (aim.zone < rows::kPatternZoneCount && !weapon.zone->effects[aim.zone].empty());
        bool reaches = false;
        if (area) {
            const core::ZoneTiles cells = core::zoneTiles(grid, *weapon.zone, aim.zone, {aim.x, aim.y});
            for (uint32_t c = 0; c < cells.count && !reaches; ++c)
                reaches = battle.occupancy[cellOf(battle, cells.tiles[c][0], cells.tiles[c][1])] == target;
        } else {
            // The grid test comes first and guards the lookup in the occupancy map.
            reaches = insideGrid(battle, aim.x, aim.y) && battle.occupancy[cellOf(battle, aim.x, aim.y)] == target;
        }
        if (reaches) return AttackTile{aim.x, aim.y, aim.zone, aim.percentage};
    }
    return std::nullopt;
}

Status putFighter(CommandContext& context)
{
    World& world = context.world;
    Object* object = findActor(world, context.tokens.nextOrEmpty());
    const auto x = intToken(context.tokens.next());
    const auto y = intToken(context.tokens.next());
    if (object == nullptr || !x || !y) {
        printUsage(context.out, "put <fighter> x y");
        return success();
    }
    // "occupied" stands for any refusal by moveFighterTo: a tile off the grid, a blocked cell,
    // another fighter in the way or an actor that is not in this battle.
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
    // A name that classFileSafe turns down never reaches the spawner; made stays null and the
    // reply is the same as for a failed spawn. A fighter made here joins the heroes' side.
    if (classFileSafe(*file)) {
        QM_TRY_ASSIGN(made, battle::addFighterAt(context.world, *file, *x, *y, BattleSide::Hero, false));
    }
    if (made == nullptr)
        context.out += text::cat("cannot spawn ", *file, " at ", *x, ",", *y, "\n");
    else
        context.out += text::cat(made->name, " -> ", *x, ",", *y, "\n");
    return success();
}

// Takes out at most one fighter with the Leaves bit, then deals each standing enemy its full
// health through dealDamage, so deaths follow the usual route. An error there ends the command
// with the enemies before it already hit.
Status winBattle(CommandContext& context)
{
    World& world = context.world;
    BattleState& battle = world.battle;
    for (BattleFighter& fighter : battle.fighters) {
        if (fighter.removed != 0 || fighter.object == nullptr || !traits::bit<"Leaves">(*fighter.object)) continue;
        // The square is freed only when no leaving is pending; the pending mark is then cleared in
        // both cases.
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
        // An enemy with 37 hp takes 37 and ends at 0. The floor of 1 matters for one standing at 0
        // or below, because dealDamage stops before the death step when the amount is not
        // positive.
        const int32_t amount = std::max(varInt<"hp">(*fighter.object), 1);
        QM_TRY(battle::dealDamage(battle, world, static_cast<uint16_t>(i), amount, 0));
    }
    context.out += "enemies killed\n";
    return success();
}

// Sets hp to 0 directly instead of calling dealDamage, so no damage text is shown and no log line
// written. The death animation plays only if the animation service is there, and the mark on the
// host only if there is a host; the fighter counts as removed either way.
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
    // Only a fighter marked explodable may go on. The three refusals have their own texts, so the
    // reply tells which test failed.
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

// Both tokens are read before either is judged, so a wrong name and an unknown state word give the
// same usage line.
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
    // Case is ignored in the match, and found stays null for an unknown word.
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
    // The answer is dropped, so the line printed below is the same whichever way it went; only an
    // error stops it.
    QM_TRY_ASSIGN(const bool applied, battle::applyState(world.battle, world, *index, static_cast<uint8_t>(found->state)));
    (void)applied;
    context.out += text::cat(object->name, ": ", word, "\n");
    return success();
}

Status endTurn(CommandContext& context)
{
    World& world = context.world;
    // The phase is copied before the turn ends, because the report compares it with the phase
    // afterwards. Without the battleActions service nothing is called and both phases printed are
    // the same.
    const BattlePhase before = world.battle.phase;
    if (world.services.battleActions != nullptr) QM_TRY(world.services.battleActions->endHeroTurn(world.battle, world));
    context.out += text::cat("turn ended (phase ", phaseWord(before), " -> ", phaseWord(world.battle.phase),
                             ", turn ", world.battle.turn, ")\n");
    return success();
}

// The name is optional. When given, that hero is selected first, because ui::play::defend is
// passed no fighter; when left out, the current selection stands. An unknown name stops the
// command before the selection changes.
Status defend(CommandContext& context)
{
    World& world = context.world;
    if (const auto name = context.tokens.next()) {
        Object* hero = findActor(world, *name);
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

// The push is left to the play code, which may start it or decline; declining is reported as
// "cannot push" and is not an error.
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

// Moves the fighter without walking there and without asking how far it is. All the tests come
// before standOn, so a false answer means nothing was changed.
bool moveFighterTo(BattleState& battle, World& world, Object& object, int32_t x, int32_t y)
{
    if (battle.columns == 0 || battle.rows == 0) return false;
    const auto index = fighterIndex(battle, object);
    if (!index) return false;
    BattleFighter& fighter = battle.fighters[*index];
    if (!squareFits(battle, x, y, fighter.footprint, *index)) return false;
    standOn(battle, world, *index, {x, y});
    return true;
}

// Ends the appearance at once by putting lifted fighters on their set-down tiles. It leaves the
// phase as it is; the caller sets the next one, as takeTurn does.
void settlePendingFighters(BattleState& battle, World& world)
{
    if (battle.phase != BattlePhase::Appear) return;
    battle.snapPending = 0;
    battle.walkingRecorded = 0;
    for (size_t i = 0; i < battle.fighters.size(); ++i) {
        BattleFighter& fighter = battle.fighters[i];
        if (fighter.lifted == 0) continue;
        fighter.tile = fighter.setDownTile;
        fighter.setDownTile = {};
        fighter.lifted = 0;
        // Filling uses the tile just taken over from setDownTile, so it has to follow that
        // assignment. The cells are claimed even for a fighter without an object, which then skips
        // the placing below.
        fillSquare(battle, fighter.tile, fighter.footprint, static_cast<uint16_t>(i));
        if (fighter.object == nullptr) continue;
        if (fighter.object->host != nullptr) fighter.object->host->actor.placed = 1;
        placeAtFootprint(world, fighter);
    }
}

// Uses the item on the target's tile as the giver's turn, moving the giver beside the target first
// if needed. False means an action is already running, one of the two is not a fighter, no tile
// beside the target fits, or the item was not used; in that last case the move and the new turn
// remain.
Result<bool> giveMedicineInBattle(BattleState& battle, World& world, Object& giver, Object& item, Object& target)
{
    if (battle.action.kind != BattleActionKind::None) return false;
    const auto from = fighterIndex(battle, giver);
    const auto to = fighterIndex(battle, target);
    if (!from || !to) return false;
    const std::array<int32_t, 2> at = battle.fighters[*to].tile;
    const std::array<int32_t, 2> own = battle.fighters[*from].tile;
    // Counts steps along rows and columns, so a diagonal neighbour is too far: from 2,2 to 3,3 is
    // 2 and the giver moves. A giver who is also the target stays put.
    if (*from != *to && std::abs(int64_t{own[0]} - at[0]) + std::abs(int64_t{own[1]} - at[1]) > 1) {
        constexpr std::array<std::array<int32_t, 2>, 4> kBeside{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
        bool moved = false;
        for (const auto& step : kBeside) {
            const int64_t x = int64_t{at[0]} + step[0], y = int64_t{at[1]} + step[1];
            // The sum is made in 64 bits and checked here, before the casts to 32 bits could
            // change its value.
            if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
            // The first side that fits wins, in the order of kBeside, and a failed try leaves the
            // giver where it was.
            moved = moveFighterTo(battle, world, giver, static_cast<int32_t>(x), static_cast<int32_t>(y));
            if (moved) break;
        }
        if (!moved) return false;
    }
    battle.fighters[*from].acted = 0;
    takeTurn(battle, world, *from);
    QM_TRY_ASSIGN(const battle::TileUse used, battle::useMedicineOnTile(battle, world, item, at[0], at[1]));
    return used == battle::TileUse::Used;
}

// Strikes at once as if on the hero's own turn. It searches for a tile from which the weapon
// reaches the target, and changes nothing until one is found, so a false answer leaves the battle
// as it was. The target is the one given, or the nearest enemy when it is null; with `here` set,
// the hero's present tile is the only one tried.
Result<bool> attackAsTurn(BattleState& battle, World& world, battle::TurnParts& parts, Object& hero, Object& weapon,
                          Object* target, bool here)
{
    if (battle.action.kind != BattleActionKind::None) return false;
    const auto index = fighterIndex(battle, hero);
    if (!index || battle.columns == 0 || battle.rows == 0) return false;
    std::optional<uint16_t> aimed;
    if (target != nullptr) aimed = fighterIndex(battle, *target);
    else aimed = nearestEnemy(battle, battle.fighters[*index].tile);
    if (!aimed) return false;
    WeaponReach reach;
    reach.zone = core::attackZoneRow(world.rules, weapon);
    if (reach.zone == nullptr) return false;
    rows::WeaponClassRow weaponClass;
    rules::weaponClass(world.rules, weaponClass, static_cast<uint32_t>(core::attackZoneNumber(world.rules, weapon)));
    reach.kind = weaponClass.kind;

    const BattleFighter& fighter = battle.fighters[*index];
    const std::array<int32_t, 2> goal = battle.fighters[*aimed].tile;
    std::optional<std::array<int32_t, 2>> best;
    std::optional<AttackTile> bestAim;
    // Starts below any real distance, so that a tile at distance 0 can still be taken.
    int64_t bestDistance = -1;
    const auto examine = [&](int64_t x, int64_t y) {
        if (!squareFits(battle, x, y, fighter.footprint, *index)) return;
        const std::array<int32_t, 2> tile{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        const int64_t distance = chebyshev(tile, goal);
        // Prefers the farthest tile that reaches, and the first one found among equals. Testing
        // the distance before calling reachingAim also spares the aim search for tiles that could
        // not win.
        if (distance <= bestDistance) return;
        if (const auto aim = reachingAim(battle, reach, *index, tile, *aimed)) {
            best = tile;
            bestAim = aim;
            bestDistance = distance;
        }
    };
    if (here) {
        examine(fighter.tile[0], fighter.tile[1]);
    } else {
        // Tries the 9 by 9 tiles around the target, row by row: for a target at 10,10 that is 6 to
        // 14 both ways, starting at 6,6. Tiles off the grid are turned away by squareFits.
        for (int64_t y = int64_t{goal[1]} - 4; y <= int64_t{goal[1]} + 4; ++y)
            for (int64_t x = int64_t{goal[0]} - 4; x <= int64_t{goal[0]} + 4; ++x) examine(x, y);
    }
    if (!best) return false;

    standOn(battle, world, *index, *best);
    ui::inventoryUi::equipHand(world, hero, weapon);
    // A weapon still recharging is made ready, so the forced strike does not have to wait for it.
    if (weapon.host != nullptr) weapon.host->rechargeTurns = 0;
    BattleFighter& attacker = battle.fighters[*index];
    attacker.weapon = &weapon;
    attacker.acted = 0;
    attacker.walkSpent = 0.0f;
    // The turn is opened before the attack begins, so beginAttack finds the Player phase and this
    // fighter selected.
    takeTurn(battle, world, *index);
    // bestAim was set together with best, so it holds a value once the test above has passed.
    QM_TRY(battle::beginAttack(battle, world, parts, *index, &weapon, *bestAim));
    return true;
}

// Relies on runBattleCommand having checked that a battle is running, as the handlers do not ask
// again.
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
    // Switches the cursor's aim mode, which belongs to the shell and not to the battle state.
    case Command::Aim: {
        uint8_t& aim = context.shell.cursor().aimMode;
        aim = aim != 0 ? 0 : 1;
        context.out += text::cat("aim ", aim != 0 ? "on" : "off", "\n");
        return success();
    }
    default: return runStrikeCommand(context);
    }
}

} // namespace qm::console
