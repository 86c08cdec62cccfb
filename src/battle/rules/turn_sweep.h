// The turn-start sweep: before a side acts, what the last turn left behind
// is settled one event a tick, with pauses the player can watch: time bombs
// count down and go off, landed balls blast, burning, gas and bites hurt,
// defence stances end.
#pragma once

#include "battle/rules/turn_parts.h"
#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

inline constexpr int32_t kSweepBlastDelay = 90;   // ticks after a bomb or ball goes off
inline constexpr int32_t kSweepDamagePause = 60;  // ticks after a fighter's state damage

// One step of the running sweep. The strikes of bombs and balls go through
// `parts.attack`. Errors: BombWithoutFighter for a timed object that names
// no fighter; the hooks', strikes' and damage's (the sweep keeps its place).
Status sweepStep(BattleState& battle, World& world, TurnParts& parts);

// The state damage a fighter takes at its side's turn start, in the order
// burning, gas, bite (0: none), from the StateEffect rows in force.
struct StateDamage {
    int32_t burning = 0;
    int32_t gas = 0;
    int32_t bite = 0;
};
StateDamage stateDamage(World& world, const BattleFighter& fighter);

} // namespace qm::battle
