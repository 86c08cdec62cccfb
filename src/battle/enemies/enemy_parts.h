// The battle's parts with the AI playing its side's turns and struck heroes
// striking back: the timeline parts, with the enemies' turn, the
// counter-attacks and the struck fighter's hit reaction filled in.
#pragma once

#include "battle/enemies/enemy_turn.h"
#include "battle/rules/ball_follow_ups.h"
#include "battle/rules/timeline_parts.h"

namespace qm::battle {

// An attack's follow-ups: a lying ball's blast as the blasts queue it, and
// the struck fighter's hit reaction.
class ReactingFollowUps final : public StrikeFollowUps {
public:
    bool ballLying(World& world, int32_t projectileId) override { return balls_.ballLying(world, projectileId); }
    Status queueBallStrike(BattleState& battle, World& world) override { return balls_.queueBallStrike(battle, world); }
    Status react(BattleState& battle, World& world) override;

private:
    BallFollowUps balls_;
};

class EnemyParts : public TimelineParts {
public:
    // The plans come from the battle AI unless another planner is given.
    FighterPlanner* planner = nullptr;

    Status enemyTurn(BattleState& battle, World& world, uint8_t side) override;
    Result<bool> counterAttacks(BattleState& battle, World& world) override;
    Status attackStep(BattleState& battle, World& world) override;

private:
    AiPlanner ai_;
    ReactingFollowUps followUps_;
};

} // namespace qm::battle
