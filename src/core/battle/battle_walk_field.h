// How far a fighter can walk on the battle grid: the walk budget left at
// every tile from its own (the walk field the battle view shows), and
// whether the fighter may walk this turn at all.
#pragma once

#include "core/world/battle_state.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm::core {

// False when its object's "move_locked" is true, it carries the Immobile
// mark, either stun counter is above 0, or it has acted.
bool canWalk(const BattleFighter& fighter);

// Fills `field` (columns × rows, row-major) with the budget left on reaching
// each tile from `start` (-1 unreachable): a side step costs 1, a diagonal
// one `diagonalCost` and passes only between two open tiles. A tile is open
// when it lies on the grid, its walk-block bit 0 is clear and no fighter but
// `fighter` stands on it. A field of the wrong size is left as it is.
void walkField(const BattleState& battle, std::span<float> field, std::array<int32_t, 2> start, uint16_t fighter,
               float budget, float diagonalCost);

} // namespace qm::core
