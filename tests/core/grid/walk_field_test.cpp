// The walk field: how much of its budget a fighter has left on reaching each
// tile, with the rules the battle screen and the enemies' display rely on.
#include "core/grid/walk_field.h"

#include "grid_map.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

namespace qm::core {
namespace {

using qm::testing::GridMap;

std::vector<float> fieldOf(const GridMap& map, Tile start, uint32_t footprint, uint16_t mover, float budget,
                           float diagonal)
{
    // 7 is a value the tests do not expect in a finished field, so a cell that walkField leaves
    // unwritten shows up; unreached cells must read -1.
    std::vector<float> field(map.view().cellCount(), 7.0f);
    walkField(map.view(), field, start, footprint, mover, budget, diagonal);
    return field;
}

// Row-major sweeps over every cell until one changes nothing: the rule the
// field is defined by, written out plainly.
std::vector<float> sweptField(const GridMap& map, Tile start, uint32_t footprint, uint16_t mover, float budget,
                              float diagonal)
{
    const int64_t columns = map.columns;
    const int64_t rows = map.rows;
    std::vector<float> field(map.occupancy.size(), -1.0f);
    // Written as !(budget >= 0) so that NaN, which fails every ordered comparison, is turned away
    // too.
    if (start[0] < 0 || start[1] < 0 || start[0] >= columns || start[1] >= rows || !(budget >= 0.0f)) return field;
    // The start gets the full budget without a test of its own square, so it counts as reached
    // even on a blocked cell.
    field[size_t(start[1] * columns + start[0])] = budget;
    // The tile is the square's top-left cell. Only the right and bottom edges are tested here; the
    // caller has already ruled out negative coordinates.
    const auto fits = [&](int64_t x, int64_t y) {
        for (int64_t dy = 0; dy < footprint; ++dy)
            for (int64_t dx = 0; dx < footprint; ++dx) {
                if (x + dx >= columns || y + dy >= rows) return false;
                const size_t cell = size_t((y + dy) * columns + x + dx);
                if (map.walkBlocks[cell] & 1) return false;
                // Cells held by the mover count as free, so a large fighter can step onto ground
                // it partly covers.
                if (map.occupancy[cell] != kFreeCell && map.occupancy[cell] != mover) return false;
            }
        return true;
    };
    const int steps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // Values are updated in place, so a sweep can use what it wrote a moment earlier. The loop
    // ends because each write raises a cell by more than 0.0001 and no cell can exceed the budget.
    for (bool changed = true; changed;) {
        changed = false;
        for (int64_t y = 0; y < rows; ++y)
            for (int64_t x = 0; x < columns; ++x) {
                const float u = field[size_t(y * columns + x)];
                // Skips cells not reached yet, which hold -1.
                if (!(u >= 0.0f)) continue;
                for (const auto& step : steps) {
                    const float d = u - (step[0] != 0 && step[1] != 0 ? diagonal : 1.0f);
                    const int64_t tx = x + step[0];
                    const int64_t ty = y + step[1];
                    if (!(d >= 0.0f) || tx < 0 || ty < 0 || tx >= columns || ty >= rows || !fits(tx, ty)) continue;
                    float& to = field[size_t(ty * columns + tx)];
                    // A first arrival always passes, as d is at least 0 and the cell holds -1.
                    // Later gains of 0.0001 or less are ignored: 1.50005 does not replace 1.5. The
                    // result can therefore depend on the order of cells and steps, and a faster
                    // method has to reproduce that.
                    if (d - to > 0.0001f) {
                        to = d;
                        changed = true;
                    }
                }
            }
    }
    return field;
}

TEST(WalkField, BudgetOfOneReachesTheFourStraightNeighbours)
{
    const GridMap map({".....", ".....", "..0..", ".....", "....."});
    const std::vector<float> field = fieldOf(map, {2, 2}, 1, 0, 1.0f, kHeroDiagonalCost);
    // Five values a row: the start at index 12 keeps 1, its straight neighbours have 0 left, and
    // the diagonal ones stay at -1 because that step costs more than 1.
    const std::vector<float> expected{-1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 0, 1, 0, -1,
                                      -1, -1, 0,  -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(field, expected);
}

TEST(WalkField, TwoDiagonalsAndTheDiagonalCost)
{
    // Budget 3 from the corner: (2, 2) takes two diagonal steps.
    const GridMap map({"0...", "....", "....", "...."});
    const struct {
        float diagonal;
        bool reached;
    } cases[] = {{kHeroDiagonalCost, false}, {kEnemyDiagonalCost, true}};
    // Two diagonals fit into 3 only if each costs at most 1.5, which holds for the enemy cost and
    // not for the hero cost. One diagonal and two straight steps would cost more than 3 either
    // way.
    for (const auto& c : cases) {
        const std::vector<float> field = fieldOf(map, {0, 0}, 1, 0, 3.0f, c.diagonal);
        EXPECT_EQ(field[2 * 4 + 2] >= 0.0f, c.reached) << c.diagonal;
        EXPECT_EQ(field[3 * 4 + 0], 0.0f);  // three straight steps always
    }
}

TEST(WalkField, DiagonalStepsPassBlockedCorners)
{
    // Both straight neighbours are blocked, so the only way to (1, 1), index 3, is the diagonal
    // between them.
    const GridMap map({"0#", "#."});
    const std::vector<float> field = fieldOf(map, {0, 0}, 1, 0, 2.0f, kHeroDiagonalCost);
    EXPECT_FLOAT_EQ(field[3], 2.0f - kHeroDiagonalCost);
    EXPECT_EQ(field[1], -1.0f);
}

TEST(WalkField, FootprintTwoNeedsTheWholeSquare)
{
    // The two-tile fighter 0 stands at (0, 0); fighter 1 holds one cell of the pair to its right.
    const GridMap map({"00..", "00.1", "....", "...."});
    // The field is indexed by the square's top-left cell: (1, 0) stands for columns 1 to 2 and
    // rows 0 to 1, which are free or the mover's own.
    const std::vector<float> field = fieldOf(map, {0, 0}, 2, 0, 2.0f, kEnemyDiagonalCost);
    EXPECT_EQ(field[0 * 4 + 1], 1.0f);   // onto cells it covers itself
    EXPECT_EQ(field[0 * 4 + 2], -1.0f);  // (2..3, 0..1) holds fighter 1
    EXPECT_EQ(field[1 * 4 + 0], 1.0f);
    EXPECT_EQ(field[2 * 4 + 0], 0.0f);
    EXPECT_EQ(field[0 * 4 + 3], -1.0f);  // the square would leave the grid
}

TEST(WalkField, StartsThatReachNothing)
{
    const GridMap map({"...", "...", "..."});
    // Here even the start tile must read -1. No fighter is drawn on this map, so kFreeCell serves
    // as a mover that owns no cell.
    const struct {
        const char* name;
        Tile start;
        float budget;
    } cases[] = {{"off the grid", {3, 0}, 5.0f}, {"negative tile", {-1, 1}, 5.0f}, {"budget below 0", {1, 1}, -0.5f},
                 {"NaN budget", {1, 1}, std::bit_cast<float>(0x7fc00000u)}};
    for (const auto& c : cases) {
        const std::vector<float> field = fieldOf(map, c.start, 1, kFreeCell, c.budget, kHeroDiagonalCost);
        EXPECT_EQ(field, std::vector<float>(9, -1.0f)) << c.name;
    }
    // A spent fighter keeps its own tile and nothing else.
    const std::vector<float> spent = fieldOf(map, {1, 1}, 1, kFreeCell, 0.0f, kHeroDiagonalCost);
    std::vector<float> own(9, -1.0f);
    own[4] = 0.0f;
    EXPECT_EQ(spent, own);
    // A field of the wrong size is not touched.
    std::vector<float> short_(8, 7.0f);
    // Eight cells do not match the 3 by 3 grid, so the 7s must survive.
    walkField(map.view(), short_, {1, 1}, 1, kFreeCell, 2.0f, kHeroDiagonalCost);
    EXPECT_EQ(short_, std::vector<float>(8, 7.0f));
}

TEST(WalkField, SameBitsAsPlainSweepsOnRandomGrids)
{
    std::mt19937 random(48);
    for (int round = 0; round < 400; ++round) {
        const uint32_t columns = 1 + random() % 24;
        const uint32_t rows = 1 + random() % 24;
        std::vector<std::string> lines(rows, std::string(columns, '.'));
        for (std::string& line : lines)
            for (char& c : line) {
                // One roll in ten blocks the cell and one puts a fighter from 1 to 3 there. The
                // mover is drawn from 0 to 3, so it may own several scattered cells or none.
                const uint32_t roll = random() % 10;
                c = roll == 0 ? '#' : roll == 1 ? char('1' + random() % 3) : '.';
            }
        // The size is known only at run time, so the maps are filled by hand; the constructor
        // takes a braced list.
        GridMap map;
        map.columns = columns;
        map.rows = rows;
        for (const std::string& line : lines)
            for (const char c : line) {
                map.walkBlocks.push_back(c == '#');
                map.occupancy.push_back(c >= '0' && c <= '9' ? uint16_t(c - '0') : kFreeCell);
            }
        const Tile start{int32_t(random() % columns), int32_t(random() % rows)};
        const uint32_t footprint = 1 + random() % 3;
        const uint16_t mover = uint16_t(random() % 4);
        // Odd budgets and costs give sums that differ by less than the 0.0001 rule.
        const float budget = float(random() % 1600) / 100.0f;
        // The last cost is barely above 1, so routes that swap diagonal for straight steps come
        // out almost equal and test the 0.0001 rule.
        const float diagonals[] = {kHeroDiagonalCost, kEnemyDiagonalCost, 1.4142135f, 1.00005f};
        const float diagonal = diagonals[random() % 4];
        const std::vector<float> fast = fieldOf(map, start, footprint, mover, budget, diagonal);
        const std::vector<float> plain = sweptField(map, start, footprint, mover, budget, diagonal);
        // Must stop the test on a mismatch, as memcmp reads the same number of bytes from both.
        ASSERT_EQ(fast.size(), plain.size());
        // Comparing bytes is stricter than ==, which would accept -0.0 for 0.0.
        EXPECT_EQ(std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(float)), 0)
            << "round " << round << " " << columns << "x" << rows << " budget " << budget << " diagonal " << diagonal;
    }
}

} // namespace
} // namespace qm::core
