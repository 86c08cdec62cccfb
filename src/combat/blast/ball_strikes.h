// Balls that land and lie on their tile for a few turns before they blast:
// each landing queues a strike that the enemies' turn-start sweep resolves.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// What the attack step knows of a ball when it lands.
struct BallLanding {
    Object* weapon = nullptr;
    int32_t effectId = 0;  // the ball's entry in the effect list
    AttackTile aim;        // the target tile with its zone and percentage
    StrikeRoll carried;    // the roll the running attack hands on
    uint16_t attacker = 0;
};

// Turn starts a landed ball waits before it blasts, given the extra wait
// ("attack_ball_exp": the weapon's own override, else the global tunable).
int32_t ballTurns(int32_t wait);

// Hands the landing's carried value to the balls of the same weapon still
// waiting, then queues the landing with the next order key, and logs it.
// Errors: OutOfMemory when the list cannot grow.
Status queueBallStrike(BattleState& battle, World& world, const BallLanding& landing);

} // namespace qm::battle
