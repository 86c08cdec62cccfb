/*
 * Holds the walk blocks and occupants of a grid as borrowed spans, and tests or fills the squares
 * that fighters stand on. A square starts at its tile and grows right and down.
 */
#include "core/grid/grid_view.h"

#include <algorithm>

namespace qm::core {

GridView::GridView(uint32_t columns, uint32_t rows, std::span<const uint8_t> walkBlocks,
                   std::span<const uint16_t> occupancy)
{
    const size_t cells = size_t{columns} * rows;  // two 32-bit factors: no overflow in 64 bits
    // Spans of the wrong size return before any member is set, so cell lookups never meet a span
    // shorter than the grid.
    if (walkBlocks.size() != cells || occupancy.size() != cells) return;
    columns_ = columns;
    rows_ = rows;
    walkBlocks_ = walkBlocks;
    occupancy_ = occupancy;
}

uint32_t footprintOfTiles(int32_t footprintTiles)
{
    // The count of tiles becomes a side length: 4 to 8 give 2, 9 or more give 3, and zero or less
    // gives 1.
    if (footprintTiles < 4) return 1;
    if (footprintTiles < 9) return 2;
    return 3;
}

bool footprintFits(const GridView& grid, Tile tile, uint32_t footprint, uint16_t mover)
{
    for (uint32_t dy = 0; dy < footprint; ++dy) {
        for (uint32_t dx = 0; dx < footprint; ++dx) {
            const int64_t x = int64_t{tile[0]} + dx;
            const int64_t y = int64_t{tile[1]} + dy;
            if (!grid.onGrid(x, y)) return false;
            const size_t cell = grid.cell(x, y);
            if (grid.blocked(cell)) return false;
            const uint16_t occupant = grid.occupant(cell);
            // Cells the mover already holds count as free, so it can shift by less than its own
            // width.
            if (occupant != kFreeCell && occupant != mover) return false;
        }
    }
    return true;
}

void fillFootprint(std::span<uint16_t> occupancy, uint32_t columns, uint32_t rows, Tile tile, uint32_t footprint,
                   uint16_t value)
{
    if (occupancy.size() != size_t{columns} * rows) return;
    // Only the part of the square on the grid is walked, however large the square.
    const int64_t left = std::max<int64_t>(tile[0], 0);
    const int64_t top = std::max<int64_t>(tile[1], 0);
    // On 10 columns a square of 3 at x = -1 fills columns 0 and 1. One wholly outside leaves an
    // empty range and writes nothing.
    const int64_t right = std::min<int64_t>(int64_t{tile[0]} + footprint, columns);
    const int64_t bottom = std::min<int64_t>(int64_t{tile[1]} + footprint, rows);
    for (int64_t y = top; y < bottom; ++y)
        for (int64_t x = left; x < right; ++x) occupancy[static_cast<size_t>(y) * columns + static_cast<size_t>(x)] = value;
}

} // namespace qm::core
