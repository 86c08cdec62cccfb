/*
 * Gives simple answers to the battle steps that the turn cycle asks of a TurnParts. A step first
 * notes its own name, then returns a fixed result, moves the current action on to Settle, or hands
 * the work to the turn cycle or the sweep. Where it passes itself along, strikes made further down
 * come back to the attack method here.
 */
#include "battle/rules/turn_parts.h"

#include "battle/rules/battle_tick.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/turn_sweep.h"

namespace qm::battle {

void StandInParts::note(std::string_view call)
{
    // A lost note is not worth failing the battle for.
    if (!calls) return;
    try {
        calls->emplace_back(call);
    } catch (const std::bad_alloc&) {
    }
}

Result<StrikeRoll> StandInParts::rollStrike(BattleState&, World&, uint16_t, Object*, const AttackTile& aim)
{
    note("rollStrike");
    StrikeRoll roll;
    roll.chance = aim.percentage;
    return roll;
}

Status StandInParts::attack(BattleState&, World&, uint16_t, Object*, const StrikeTarget&, StrikeRoll*, bool)
{
    note("attack");
    return success();
}

Status StandInParts::sweepStep(BattleState& battle, World& world)
{
    note("sweepStep");
    // The namespace has to be spelled out, because inside the class a bare sweepStep would name
    // this method.
    return battle::sweepStep(battle, world, *this);
}

Status StandInParts::enemyTurn(BattleState& battle, World& world, uint8_t side)
{
    note("enemyTurn");
    if (side == 0) return endHeroTurn(battle, world);
    return endEnemyTurn(battle, world, *this);
}

Result<bool> StandInParts::counterAttacks(BattleState&, World&)
{
    note("counterAttacks");
    return false;
}

Status StandInParts::counterStrike(BattleState& battle, World& world)
{
    note("counterStrike");
    return battle::counterStrike(battle, world, *this);
}

Status StandInParts::attackStep(BattleState& battle, World& world)
{
    note("attackStep");
    BattleAction& action = battle.action;
    const StrikeTarget target{{action.aim.column, action.aim.row}, action.aim.direction, action.aim.percentage};
    // A strike that fails returns here and leaves the action's kind as it was; only success moves
    // it to Settle. The roll goes in by address, so an override of attack can change it in the
    // action.
    QM_TRY(attack(battle, world, action.fighter, action.weapon, target, &action.roll, false));
    battle.action.kind = BattleActionKind::Settle;
    return success();
}

Status StandInParts::pushStep(BattleState& battle, World&)
{
    note("pushStep");
    battle.action.kind = BattleActionKind::Settle;
    return success();
}

Status StandInParts::morphObject(World&, Object&, const rows::TransformRow&)
{
    note("morphObject");
    return success();
}

Result<uint32_t> StandInParts::scanFighters(BattleState&, World&)
{
    note("scanFighters");
    return 0u;
}

} // namespace qm::battle
