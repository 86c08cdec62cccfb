// The turn cycle: handing the turn from one side to the other, counting
// states down, the turn hooks, and deciding when the battle is won or lost.
#pragma once

#include "battle/rules/turn_parts.h"
#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// Raises Fighter.OnTurnEnd(side word, turn) on every fighter that is not
// neutral or removed. The first error stops it.
Status endSideTurn(BattleState& battle, World& world, uint8_t side);
// The turn-start hooks of every fighter: OnTurnStart, the walk veto and the
// walk range of this turn.
Status startSideTurn(BattleState& battle, World& world, uint8_t side);
// The heroes' turn ends and the enemies' turn begins (only in the heroes'
// turn with no action running; while appearing it is carried out later).
Status endHeroTurn(BattleState& battle, World& world);
// Called once the heroes' turn-start sweep has finished.
Status startHeroTurn(BattleState& battle, World& world);
// The tail of the enemies' turn: state countdowns, hooks, the mid-battle
// dialogue, the turn counter, the hazard maps, a leaving fighter, new
// fighters and the heroes' sweep.
Status endEnemyTurn(BattleState& battle, World& world, TurnParts& parts);
void countDownStates(BattleState& battle, World& world, uint8_t side);

// Whether the battle ended (won or lost, with its end hooks raised).
Result<bool> checkOutcome(BattleState& battle, World& world);
Result<bool> finish(BattleState& battle, World& world);

// Clears the walk spent and the acted mark of every fighter for a new turn
// and marks spent those that may not walk and are locked, asleep or frozen.
void resetForTurn(BattleState& battle, World& world);

// The phase's name as the battle log writes it.
std::string_view phaseName(BattlePhase phase);

// Clears the selected fighter's walk field and aim tiles and, in the
// heroes' turn or a counter-attack, computes them again.
Status refreshSelectedRanges(BattleState& battle, World& world);

} // namespace qm::battle
