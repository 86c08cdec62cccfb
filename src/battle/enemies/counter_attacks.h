// A struck hero striking back, and the struck fighter's reaction to a hit.
// The strike marks the hero (`counterPending`); once the enemies' action is
// over the battle tick asks `counterAttacks` before each enemy step.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// The first fighter (in index order) with a pending counter-attack loses
// its mark; a removed or weaponless one is passed over for the next. The
// first that has a weapon becomes the selected fighter of the "counter"
// phase with that weapon: its floating text, the selection sound, its
// "defend_end" animation and battle stance, its weapon stance, the log line
// "  <name>: counterattack" and its walk field and aim tiles. Gives whether
// a counter-attack started. Errors: OutOfMemory, and those of the ranges.
Result<bool> counterAttacks(BattleState& battle, World& world);

// The fighter the current attack struck first (when it is not removed)
// plays its "hit" animation, its idle starting over after it, and bleeds
// from `attacker` toward it. Errors: those of the blood burst.
Status playHitReaction(BattleState& battle, World& world, uint16_t attacker);

} // namespace qm::battle
