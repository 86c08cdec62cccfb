// The steps of a running attack and push, one per battle tick: the attack's
// countdowns to its flash, lift, shot, strike, second shot, reaction and
// fade, and a push's three stages. Each ends in a settle, which the tick
// waits out before the turn moves on.
#pragma once

#include "battle/rules/attack_timeline.h"
#include "core/world/battle_state.h"
#include "platform/result.h"

#include <array>
#include <optional>

namespace qm {
struct World;
}

namespace qm::battle {

// What an attack hands on to the parts of the battle that resolve its
// outcome: a ball left lying on its tile, and the target's hit reaction.
// The stand-in does nothing.
class StrikeFollowUps {
public:
    virtual ~StrikeFollowUps() = default;
    // Whether the projectile is a ball that stays lying on its tile.
    virtual bool ballLying(World& world, int32_t projectileId) = 0;
    // Queues the blast of such a ball in place of the strike. Errors: OutOfMemory.
    virtual Status queueBallStrike(BattleState& battle, World& world) = 0;
    // The struck fighter's reaction to the hit.
    virtual Status react(BattleState& battle, World& world) = 0;
};
StrikeFollowUps& noFollowUps();

// Copies the timeline into the running attack: the launch countdown (the
// shot's ticks), the flash tick, the end animation and wait, whether the
// shot waits for the animation's end, the hold, and the second, reaction
// and fade delays, which each countdown keeps unarmed until its moment.
void loadTimeline(BattleAction& action, const AttackTimeline& timeline);

// The attack start's part of the timeline, once the running attack names its
// attacker, weapon and aim: the attack animation starts unless the attacker
// is held (the first step starts it then), the timeline is loaded, and a
// timeline that lifts takes the fighter on the target tile (other than the
// attacker), whose "angle" turns toward the attacker.
void startTimeline(BattleState& battle, World& world, bool attackerHeld);

// One tick of the running attack (action kind 2). Strikes go through the
// World's battle steps, the effects of each moment through its strike
// effects; errors of either are passed up.
Status attackStep(BattleState& battle, World& world, StrikeFollowUps& followUps);

// One tick of the running push (action kind 4): the pusher starts, both
// actors slide one tile, and only once both animations have ended do the
// footprints move. Errors: OutOfMemory, from the slides' paths.
Status pushStep(BattleState& battle, World& world);

// The world point of the centre of an n x n square whose top-left tile is
// `tile`, at the grid's height; none without a placed grid.
std::optional<std::array<float, 3>> footprintPoint(const World& world, std::array<int32_t, 2> tile, uint32_t n);

} // namespace qm::battle
