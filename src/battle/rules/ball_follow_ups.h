// The follow-ups of an attack that the blasts fill: a ball that lands and
// stays lying on its tile queues its blast for a later turn start. The hit
// reaction is left to the counter-attacks and does nothing here.
#pragma once

#include "battle/rules/attack_step.h"

namespace qm::battle {

class BallFollowUps final : public StrikeFollowUps {
public:
    // Whether an entry of the world's projectiles with that id stays lying where it lands.
    bool ballLying(World& world, int32_t projectileId) override;
    // The running attack's weapon, projectile, aim, roll and attacker become the landing.
    Status queueBallStrike(BattleState& battle, World& world) override;
    Status react(BattleState& battle, World& world) override;
};

} // namespace qm::battle
