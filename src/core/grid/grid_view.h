// The battle grid as every grid query reads it: its size, the walk-block
// byte and the occupant of each cell. Pure: nothing here knows the World, the
// fighters or the scripts; the battle hands a view of its own maps in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::core {

using Tile = std::array<int32_t, 2>;  // column, row

inline constexpr uint16_t kFreeCell = 0xFFFF;  // an occupancy cell no fighter covers

// The grid read by the queries. A view whose maps do not hold exactly
// columns × rows cells is empty (0 × 0): every tile lies off it. Cells are
// row-major: the cell of (x, y) is y × columns + x.
class GridView {
public:
    GridView() = default;
    GridView(uint32_t columns, uint32_t rows, std::span<const uint8_t> walkBlocks, std::span<const uint16_t> occupancy);

    uint32_t columns() const { return columns_; }
    uint32_t rows() const { return rows_; }
    size_t cellCount() const { return size_t{columns_} * rows_; }
    std::span<const uint8_t> walkBlocks() const { return walkBlocks_; }
    std::span<const uint16_t> occupancy() const { return occupancy_; }

    bool onGrid(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < columns_ && y < rows_; }
    bool onGrid(Tile tile) const { return onGrid(tile[0], tile[1]); }
    // The cell of a tile on the grid.
    size_t cell(int64_t x, int64_t y) const { return static_cast<size_t>(y) * columns_ + static_cast<size_t>(x); }
    size_t cell(Tile tile) const { return cell(tile[0], tile[1]); }
    // Walk-block bit 0: nobody stands or walks there.
    bool blocked(size_t cell) const { return (walkBlocks_[cell] & 1) != 0; }
    uint16_t occupant(size_t cell) const { return occupancy_[cell]; }

private:
    uint32_t columns_ = 0;
    uint32_t rows_ = 0;
    std::span<const uint8_t> walkBlocks_;
    std::span<const uint16_t> occupancy_;
};

// A fighter's footprint (tiles a side) from its object's "footprint_tiles":
// 1 below 4, 2 below 9, else 3.
uint32_t footprintOfTiles(int32_t footprintTiles);

// Every cell of the n × n square from `tile` lies on the grid, is not
// walk-blocked and is free or the mover's. A square of 0 fits anywhere.
bool footprintFits(const GridView& grid, Tile tile, uint32_t footprint, uint16_t mover);

// Writes `value` into every cell of the n × n square whose top-left tile is
// (x, y), skipping cells off the grid (negative, or not below columns or
// rows). A map of another size than columns × rows is left as it is.
void fillFootprint(std::span<uint16_t> occupancy, uint32_t columns, uint32_t rows, Tile tile, uint32_t footprint,
                   uint16_t value);

} // namespace qm::core
