/*
 * Puts states such as burn, freeze, gas, soak and sleep on fighters and keeps their turn counters
 * consistent with each other. applyState is the common path: it finds the matching resistance,
 * asks resists, takes the duration from the StateEffect rows and writes the BattleFighter.
 * applyTileHazards feeds the same path from the fire and gas maps, with the enemy-side flag
 * switched off for the time.
 */
#include "combat/strike/fighter_states.h"

#include "combat/strike/fighter_resists.h"
#include "combat/strike/strike_calls.h"
#include "core/battle/battle_log.h"
#include "core/grid/grid_view.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/lookups.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"

#include <span>
#include <string>

namespace qm::battle {
namespace {

constexpr uint8_t kAsleepStance = 6;

// The turns of the first StateEffect row of the state; 0 without one.
int32_t rowTurns(World& world, uint8_t state)
{
    for (const rows::StateEffectRow& row : world.rules.current().rows<rows::StateEffectRow>())
        if (row.effect == state) return row.turns;
    return 0;
}

// What a sleeping fighter has walked: all of its walk this turn, the hero's
// walk bonus included, so that nothing is left.
float spentWalk(World& world, const BattleFighter& fighter)
{
    // An override replaces the fighter's own range, but a hero's bonus is added either way: a
    // range of 5 with a bonus of 2 gives 7.
    const int32_t range = fighter.hasWalkRangeOverride ? fighter.walkRangeOverride : varInt<"walk_range">(*fighter.object);
    int32_t bonus = 0;
    if (fighter.side == BattleSide::Hero)
        bonus = rules::fighterRows(world.rules, objectVars::ruleKey(world.runtime, *fighter.object, world.rules)).walk;
    return static_cast<float>(range) + static_cast<float>(bonus);
}

// Ends the fighter's turn as well as starting the sleep, by marking it as having acted and walked
// its full range. A defending fighter sleeps too but keeps its present stance.
void fallAsleep(World& world, BattleFighter& fighter, int32_t turns)
{
    fighter.sleepTurns = turns;
    fighter.walkSpent = spentWalk(world, fighter);
    fighter.acted = 1;
    if (fighter.defending || !fighter.object->host) return;
    ActorState& actor = fighter.object->host->actor;
    // The animation restarts only when the stance changes, so renewed sleep does not make it jump.
    if (actor.animationSet != kAsleepStance) actor.restarted = 1;
    actor.animationSet = kAsleepStance;
}

// Looks for a marked cell under the square footprint. A map whose size differs from the grid
// counts as empty, and footprint cells beyond the edge are skipped. Cells lie row by row: with 20
// columns, x 3 and y 2 is cell 43.
bool anyCell(const BattleState& battle, const std::pmr::vector<uint8_t>& map, const BattleFighter& fighter)
{
    const uint64_t cells = uint64_t{battle.columns} * battle.rows;
    if (map.size() != cells) return false;
    for (uint32_t dy = 0; dy < fighter.footprint; ++dy) {
        for (uint32_t dx = 0; dx < fighter.footprint; ++dx) {
            const int64_t x = int64_t{fighter.tile[0]} + dx;
            const int64_t y = int64_t{fighter.tile[1]} + dy;
            if (x < 0 || y < 0 || x >= battle.columns || y >= battle.rows) continue;
            if (map[static_cast<size_t>(y) * battle.columns + static_cast<size_t>(x)] != 0) return true;
        }
    }
    return false;
}

} // namespace

// A result of 0 means that no resistance exists, so applyState skips the check for Defend, Bite
// and unknown states.
uint8_t resistanceOfState(uint8_t state)
{
    switch (static_cast<FighterState>(state)) {
    case FighterState::Burn: return 1;
    case FighterState::Freeze: return 5;
    case FighterState::Gas: return 7;
    case FighterState::Soak: return 8;
    case FighterState::Sleep: return 6;
    case FighterState::Defend:
    case FighterState::Bite: return 0;
    }
    return 0;
}

// True means only that the fighter resisted. False covers both an applied state and a request that
// was ignored, such as a bad index or a neutral fighter that cannot burn.
Result<bool> applyState(BattleState& battle, World& world, uint16_t index, uint8_t state)
{
    return catchOutOfMemory([&]() -> Result<bool> {
        if (index >= battle.fighters.size() || !battle.fighters[index].object) return false;
        uint8_t resistance = resistanceOfState(state);
        {
            const BattleFighter& fighter = battle.fighters[index];
            if (fighter.side == BattleSide::Neutral) {
                if (state != static_cast<uint8_t>(FighterState::Burn) || !fighter.explodable) return false;
                resistance = 1;
            }
            if (resistance != 0) {
                QM_TRY_ASSIGN(const bool immune, resists(battle, world, *fighter.object, fighter.side, resistance));
                if (immune) return true;
            }
        }
        BattleFighter& fighter = battle.fighters[index];
        const int32_t plainTurns = rowTurns(world, state);
        // During the enemies' side a state gets one turn more, so a row of 3 turns gives 4.
        const int32_t turns = battle.enemySideActive ? low32(int64_t{plainTurns} + 1) : plainTurns;
        // Fire and ice exclude each other, so each clears the other's counter, and freezing also
        // ends a soak. Gas runs beside them all. A repeated state sets its counter anew instead of
        // adding to it.
        switch (static_cast<FighterState>(state)) {
        case FighterState::Burn:
            fighter.burnTurns = turns;
            fighter.freezeTurns = 0;
            break;
        case FighterState::Freeze:
            fighter.freezeTurns = turns;
            fighter.burnTurns = 0;
            fighter.soakTurns = 0;
            break;
        case FighterState::Gas: fighter.gasTurns = turns; break;
        case FighterState::Soak:
            // Water on a burning fighter restarts the burn rather than soaking it.
            if (fighter.burnTurns > 0) fighter.burnTurns = rowTurns(world, static_cast<uint8_t>(FighterState::Burn));
            else fighter.soakTurns = turns;
            break;
        case FighterState::Defend: fighter.defending = 1; break;
        case FighterState::Sleep: fallAsleep(world, fighter, turns); break;
        case FighterState::Bite: fighter.bitten = 1; break;
        }
        battleLog::writeLine(battle.battleLog, {battleLog::plain("  "), battleLog::name(fighter.object->name),
                                                battleLog::plain(": state " + std::to_string(state) + "\n")});
        return false;
    });
}

Status applyTileHazards(BattleState& battle, World& world, uint16_t index)
{
    if (index >= battle.fighters.size()) return success();
    const BattleFighter& fighter = battle.fighters[index];
    if (fighter.removed || fighter.lifted || !fighter.object) return success();
    // Both maps are read before a state is applied, so what burning brings cannot alter the gas
    // test.
    const bool fire = anyCell(battle, battle.fireMap, fighter);
    const bool gas = anyCell(battle, battle.gasMap, fighter);
    const uint8_t enemySide = battle.enemySideActive;
    // Hazards last the plain row turns whichever side is active. The flag must be put back on
    // every way out, so errors are held in a variable instead of being returned at once. A failed
    // burn skips the gas.
    battle.enemySideActive = 0;
    Error applied = Error::None;
    if (fire) applied = detail::errorOf(applyState(battle, world, index, static_cast<uint8_t>(FighterState::Burn)));
    if (applied == Error::None && gas)
        applied = detail::errorOf(applyState(battle, world, index, static_cast<uint8_t>(FighterState::Gas)));
    battle.enemySideActive = enemySide;
    return applied;
}

// Frees the tiles without asking who stands on them, so the caller must pass the place the fighter
// really occupies.
void clearFootprint(BattleState& battle, std::array<int32_t, 2> tile, uint32_t footprint)
{
    core::fillFootprint(battle.occupancy, battle.columns, battle.rows, tile, footprint, kNoFighter);
}

} // namespace qm::battle
