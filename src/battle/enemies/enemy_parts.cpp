/*
 * Forwards the enemy side's battle steps to the free functions that carry them out, noting a turn
 * step by name before it runs and passing along the planner and follow-ups held here.
 */
#include "battle/enemies/enemy_parts.h"

#include "battle/enemies/counter_attacks.h"
#include "battle/rules/attack_step.h"

namespace qm::battle {

Status ReactingFollowUps::react(BattleState& battle, World& world)
{
    // The attacker is the fighter of the current action.
    return playHitReaction(battle, world, battle.action.fighter);
}

Status EnemyParts::enemyTurn(BattleState& battle, World& world, uint8_t side)
{
    note("enemyTurn");
    return battle::enemyTurn(battle, world, *this, planner ? *planner : ai_, side);
}

Result<bool> EnemyParts::counterAttacks(BattleState& battle, World& world)
{
    note("counterAttacks");
    return battle::counterAttacks(battle, world);
}

Status EnemyParts::attackStep(BattleState& battle, World& world)
{
    note("attackStep");
    return battle::attackStep(battle, world, followUps_);
}

} // namespace qm::battle
