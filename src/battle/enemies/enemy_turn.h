// The AI's side of a battle turn: the enemies in their turn, or the heroes
// while the AI plays them. Each call advances the acting fighter by one
// stage (plan, walk, strike, second strike, finish) and returns once it
// has started a walk or an attack; the battle tick calls again when the
// action has settled, and the state in `BattleState::enemyTurn` says where
// the turn stands.
#pragma once

#include "battle/rules/turn_parts.h"
#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>
#include <string>

namespace qm {
struct World;
}

namespace qm::battle {

inline constexpr int32_t kAimShowTicks = 14;    // the aim tiles alone
inline constexpr int32_t kStrikeShowTicks = 44;  // then with the strike's zone

// Where the plans come from: the battle AI, or a test's own.
class FighterPlanner {
public:
    virtual ~FighterPlanner() = default;
    // The plan of the fighter's next action. Errors: those of the plan.
    virtual Result<EnemyPlan> plan(BattleState& battle, World& world, uint16_t fighter) = 0;
};

// The battle AI's plan.
class AiPlanner final : public FighterPlanner {
public:
    Result<EnemyPlan> plan(BattleState& battle, World& world, uint16_t fighter) override;
};

// One step of the side's turn (1 the enemies, 0 the heroes the AI plays).
// Fighters of other sides (civilians act with the enemies), removed,
// lifted, and asleep or frozen ones that are not wakeful are passed over,
// as are passive ones ("ai_mode" 2) and those planning no path. When every
// place of the order has acted the turn ends: the heroes' turn hands over,
// the enemies' turn ends as the turn cycle says. Every hook or plan error
// is returned at once, the turn frozen where it failed.
Status enemyTurn(BattleState& battle, World& world, TurnParts& parts, FighterPlanner& planner, uint8_t side);

// The battle log's AI numbers: the shortest positional form that reads
// back as the same float ("2.5", "6").
std::string shortFloat(float value);

} // namespace qm::battle
