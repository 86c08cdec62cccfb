// Footprints on the grid: their size from the fighter's tiles, where a square
// fits and which cells marking one writes.
#include "core/grid/grid_view.h"

#include "grid_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::core {
namespace {

using qm::testing::GridMap;

// The cases sit on both sides of each step: 3 tiles give side 1 and 4 give 2, 8 stay at 2 and 9
// give 3. Zero and negative counts give 1, and 1000 stops at 3.
TEST(GridFootprint, SizeFromFootprintTiles)
{
    const struct {
        int32_t tiles;
        uint32_t side;
    } cases[] = {{-5, 1}, {0, 1}, {3, 1}, {4, 2}, {8, 2}, {9, 3}, {1000, 3}};
    for (const auto& c : cases) EXPECT_EQ(footprintOfTiles(c.tiles), c.side) << c.tiles;
}

TEST(GridFootprint, FillSkipsCellsOffTheGrid)
{
    // On the 5 by 4 grid a 3-square at (3, 2) spans columns 3 to 5 and rows 2 to 4, so 4 of its 9
    // cells are marked. The huge side does not fit in int32_t, so its far edge needs wider
    // arithmetic.
    const struct {
        const char* name;
        Tile tile;
        uint32_t side;
        size_t marked;
    } cases[] = {
        {"3 at (columns - 2, rows - 2)", {3, 2}, 3, 4},
        {"2 inside", {0, 0}, 2, 4},
        {"3 from (-1, -1)", {-1, -1}, 3, 4},
        {"0 writes nothing", {1, 1}, 0, 0},
        {"wholly off", {7, 0}, 2, 0},
        {"huge square", {-2000000000, -2000000000}, 4000000000u, 20},
    };
    for (const auto& c : cases) {
        std::vector<uint16_t> occupancy(5 * 4, kFreeCell);
        fillFootprint(occupancy, 5, 4, c.tile, c.side, 7);
        size_t marked = 0;
        for (const uint16_t cell : occupancy) marked += cell == 7;
        EXPECT_EQ(marked, c.marked) << c.name;
        // Clearing with the same tile and side must undo the marking exactly.
        fillFootprint(occupancy, 5, 4, c.tile, c.side, kFreeCell);
        EXPECT_EQ(occupancy, std::vector<uint16_t>(20, kFreeCell)) << c.name;
    }
    // 19 cells do not match 5 * 4, so nothing is written, though cell (0, 0) exists.
    std::vector<uint16_t> wrongSize(19, kFreeCell);
    fillFootprint(wrongSize, 5, 4, {0, 0}, 1, 7);
    EXPECT_EQ(wrongSize, std::vector<uint16_t>(19, kFreeCell));
}

TEST(GridFootprint, WhereASquareFits)
{
    // Fighter 0 asks, so its own cells do not stop it: a 2-square at (1, 2) overlaps them and
    // fits. At (0, 0) a 2-square hits the '#' at (1, 1). Side 0 covers no cell and fits even off
    // the grid.
    const GridMap map({"..1.", ".#..", "00..", "00.."});
    const struct {
        Tile tile;
        uint32_t side;
        bool fits;
    } cases[] = {
        {{0, 0}, 1, true},  {{1, 1}, 1, false}, {{2, 0}, 1, false}, {{0, 2}, 2, true},  {{1, 2}, 2, true},
        {{2, 2}, 2, true},  {{3, 2}, 2, false}, {{2, 0}, 2, false}, {{-1, 0}, 1, false}, {{0, 0}, 2, false},
        {{9, 9}, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(footprintFits(map.view(), c.tile, c.side, 0), c.fits) << c.tile[0] << "," << c.tile[1] << " " << c.side;
}

TEST(GridFootprint, MapsOfTheWrongSizeMakeAnEmptyView)
{
    // Six blocks match 3 * 2 but five occupants do not; one wrong map is enough to empty the view.
    const std::vector<uint8_t> blocks(6);
    const std::vector<uint16_t> occupancy(5, kFreeCell);
    const GridView view(3, 2, blocks, occupancy);
    EXPECT_EQ(view.cellCount(), 0u);
    EXPECT_FALSE(view.onGrid(0, 0));
}

} // namespace
} // namespace qm::core
