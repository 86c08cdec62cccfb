// The order in which the AI's side acts: the list order, or for the enemies
// the fighters' `Fighter.TurnPriority` answers, highest first.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <array>
#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::battle {

// The fighter's summed `Fighter.TurnPriority("enemy")`, read as an int (a
// float truncated, a string parsed, a bool 0 or 1, anything else 0); the
// sum wraps in 32 bits. 0 without an answer. Errors: those of the call.
Result<int32_t> turnPriority(World& world, Object& fighter);

// The fighter indices in turn order: every fighter is asked its priority
// and the list is sorted by a stable insertion sort, highest first (all 0
// leaves it in list order). Errors: those of the calls.
struct TurnOrder {
    std::array<uint16_t, kMaxFighters> fighters{};
    uint32_t count = 0;
};
Result<TurnOrder> turnOrder(BattleState& battle, World& world);

// The fighter that acts at `position` of the side's turn: for side 1 by
// the turn order, asked afresh each time; for side 0 the list's own.
// Errors: those of the priority calls.
Result<uint16_t> fighterAt(BattleState& battle, World& world, uint8_t side, uint32_t position);

} // namespace qm::battle
