// The walk field: the walk budget a fighter has left on reaching each cell
// of the grid from its tile this turn.
#pragma once

#include "core/grid/grid_view.h"

#include <cstdint>
#include <span>

namespace qm::core {

inline constexpr float kUnreachable = -1.0f;
inline constexpr float kHeroDiagonalCost = 1.51f;   // two diagonals cost more than three straight steps
inline constexpr float kEnemyDiagonalCost = 1.5f;   // the enemies' display field

// Fills `field` (one value per cell of the grid) with the budget left on
// arrival, -1 where the fighter cannot get; the start cell holds the whole
// budget. A straight step costs 1, a diagonal one `diagonalCost`; the
// mover's square must fit at the step's destination (the corner cells a
// diagonal step passes are not tested). A cell takes a new value only when
// it beats its old one by more than 0.0001; the result is the fixed point of
// row-major sweeps over the grid, bit for bit. A start off the grid or a
// budget below 0 (or NaN) leaves every cell at -1, a diagonal cost not above
// 0 makes no diagonal steps, and a field of another size
// than the grid's is left as it is.
void walkField(const GridView& grid, std::span<float> field, Tile start, uint32_t footprint, uint16_t mover,
               float budget, float diagonalCost);

} // namespace qm::core
