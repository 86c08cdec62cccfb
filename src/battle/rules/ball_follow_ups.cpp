/*
 * Answers attackStep's questions about a ball: it looks the projectile up by id among the world's
 * effects and, if it stays lying, passes the running attack on as a landing.
 */
#include "battle/rules/ball_follow_ups.h"

#include "combat/blast/ball_strikes.h"
#include "core/world/world.h"

#include <algorithm>

namespace qm::battle {

bool BallFollowUps::ballLying(World& world, int32_t projectileId)
{
    return std::any_of(world.effects.projectiles.begin(), world.effects.projectiles.end(),
                       [&](const Projectile& projectile) {
                           return projectile.id == static_cast<uint32_t>(projectileId) && projectile.lying;
                       });
}

Status BallFollowUps::queueBallStrike(BattleState& battle, World& world)
{
    const BattleAction& action = battle.action;
    // The qualifier selects the free function; the bare name would find this method instead.
    return battle::queueBallStrike(battle, world,
                                   {.weapon = action.weapon,
                                    .effectId = action.projectileId,
                                    .aim = action.aim,
                                    .carried = action.roll,
                                    .attacker = action.fighter});
}

Status BallFollowUps::react(BattleState&, World&) { return success(); }

} // namespace qm::battle
