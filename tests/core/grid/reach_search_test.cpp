// The AI's grid walks: the walking distance to a target and the exhaustive
// path search with its scorer.
#include "core/grid/reach_distance.h"
#include "core/grid/search_paths.h"

#include "grid_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory_resource>
#include <random>
#include <string>
#include <vector>

namespace qm::core {
namespace {

using qm::testing::GridMap;

// Runs one query with its own scratch and memo, so no answer carries over from one case to the
// next.
float distance(const GridMap& map, uint32_t footprint, Tile target, Tile start)
{
    Result<ReachScratch> scratch = ReachScratch::make(map.view(), *std::pmr::get_default_resource());
    EXPECT_TRUE(scratch);
    // NaN stands for "no answer yet", since 0 and -1 are both real answers.
    std::vector<float> memo(map.view().cellCount(), std::numeric_limits<float>::quiet_NaN());
    return reachDistance(map.view(), footprint, *scratch, memo, target, start);
}

TEST(ReachDistance, DistancesByTable)
{
    // Distances end beside the target, not on it: from (0, 0) to (3, 0) the walk stops at (2, 0)
    // after 2. Around the wall it goes (1, 1), (1, 2), (1, 3), (2, 4), (3, 3), (3, 2), (3, 1):
    // three diagonals at 1.5 and four straight steps make 8.5. A square of 2 touches (4, 0) from x
    // = 2, but is too tall for the one-cell gap in row 4.
    const GridMap open({".....", ".....", ".....", ".....", "....."});
    const GridMap walled({"..#..", "..#..", "..#..", "..#..", "....."});
    const GridMap shut({"..#..", "..#..", "..#..", "..#..", "..#.."});
    const GridMap held({"..1..", "..1..", "..1..", "..1..", "..1.."});
    const struct {
        const char* name;
        const GridMap* map;
        uint32_t footprint;
        Tile target;
        Tile start;
        float distance;
    } cases[] = {
        {"beside the target", &open, 1, {1, 0}, {0, 0}, 0.0f},
        {"on the target", &open, 1, {0, 0}, {0, 0}, 0.0f},
        {"two straight", &open, 1, {3, 0}, {0, 0}, 2.0f},
        // The diagonal step is queued after the straight ones but reaches first.
        {"diagonal first", &open, 1, {3, 3}, {0, 0}, 3.0f},
        {"around the wall", &walled, 1, {4, 0}, {0, 0}, 8.5f},
        {"no way through", &shut, 1, {4, 0}, {0, 0}, -1.0f},
        {"fighters block too", &held, 1, {4, 0}, {0, 0}, -1.0f},
        {"start off the grid", &open, 1, {1, 1}, {5, 0}, -1.0f},
        {"square of 2 reaches sooner", &open, 2, {4, 0}, {0, 0}, 2.0f},
        {"square of 2 cannot pass", &walled, 2, {4, 0}, {0, 0}, -1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(distance(*c.map, c.footprint, c.target, c.start), c.distance) << c.name;
}

TEST(ReachDistance, AnswerIsMemoisedPerStart)
{
    // From (0, 2) to beside (4, 0): one diagonal and two straight steps.
    const GridMap map({".....", ".....", "0....", "....."});
    Result<ReachScratch> scratch = ReachScratch::make(map.view(), *std::pmr::get_default_resource());
    ASSERT_TRUE(scratch);
    std::vector<float> memo(map.view().cellCount(), std::numeric_limits<float>::quiet_NaN());
    const float first = reachDistance(map.view(), 1, *scratch, memo, {4, 0}, {0, 2});
    EXPECT_EQ(first, 3.5f);
    EXPECT_EQ(memo[2 * 5 + 0], first);
    // A planted value that no walk would give shows that the second call answers from the memo.
    memo[2 * 5 + 0] = 42.0f;
    EXPECT_EQ(reachDistance(map.view(), 1, *scratch, memo, {4, 0}, {0, 2}), 42.0f);
    // A memo of another size answers -1 and writes nothing.
    std::vector<float> wrong(3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(reachDistance(map.view(), 1, *scratch, wrong, {4, 0}, {0, 2}), -1.0f);
    EXPECT_TRUE(std::isnan(wrong[0]));
}

// The walk as it is defined: items marked visited when taken, with every
// open step queued again and again.
float literalDistance(const GridMap& map, uint32_t n, Tile target, Tile start)
{
    // Signed 64-bit coordinates keep values such as x - 1 negative when they meet the unsigned n.
    const int64_t columns = map.columns;
    const int64_t rows = map.rows;
    const auto on = [&](int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < columns && y < rows; };
    if (!on(start[0], start[1])) return -1.0f;
    struct Item {
        int64_t x, y;
        float d;
    };
    // The vector serves as a first-in, first-out queue: head moves on and nothing is erased, so
    // the walk goes by number of steps, not by distance.
    std::vector<Item> queue{{start[0], start[1], 0.0f}};
    std::vector<uint8_t> visited(map.occupancy.size());
    // Order matters: straight steps are queued before diagonals, and the first item taken within
    // reach of the target gives the answer, even if a later one would be shorter.
    const int steps[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (size_t head = 0; head < queue.size(); ++head) {
        // A copy, because push_back below may reallocate the queue and leave a reference dangling.
        const Item item = queue[head];
        // A tile can be queued several times before it is first taken. The later copies are
        // dropped here, so the tile is expanded once and the loop ends.
        if (visited[size_t(item.y * columns + item.x)]) continue;
        // The target counts as reached inside the square or in the ring of one cell around it.
        // With n = 2 at x = 2 that covers columns 1 to 4.
        if (target[0] >= item.x - 1 && target[0] <= item.x + n && target[1] >= item.y - 1 && target[1] <= item.y + n)
            return item.d;
        for (const auto& step : steps) {
            const int64_t nx = item.x + step[0], ny = item.y + step[1];
            bool open = on(nx, ny);
            for (int64_t dy = 0; open && dy < n; ++dy)
                for (int64_t dx = 0; open && dx < n; ++dx) {
                    const int64_t cx = nx + dx, cy = ny + dy;
                    // Cells the square covers already are not tested, so the walker's own mark
                    // does not hold it in place. Once it has stepped off a marked cell, that cell
                    // blocks it like another fighter's.
                    if (cx >= item.x && cx < item.x + n && cy >= item.y && cy < item.y + n) continue;
                    const size_t cell = size_t(cy * columns + cx);
                    // The index may be meaningless for a cell off the grid, so on() has to come
                    // first and stop the reads.
                    open = on(cx, cy) && !(map.walkBlocks[cell] & 1) && map.occupancy[cell] == kFreeCell;
                }
            // Only the cells of the new square decide; a diagonal step may pass between two
            // blocked corners.
            if (open) queue.push_back({nx, ny, item.d + (step[0] != 0 && step[1] != 0 ? 1.5f : 1.0f)});
        }
        visited[size_t(item.y * columns + item.x)] = 1;
    }
    return -1.0f;
}

TEST(ReachDistance, SameAnswersAsTheWalkAsDefinedOnRandomGrids)
{
    // The fixed seed repeats the same grids on each run, so a failing round can be reproduced.
    std::mt19937 random(4848);
    for (int round = 0; round < 300; ++round) {
        GridMap map;
        map.columns = 1 + random() % 20;
        map.rows = 1 + random() % 20;
        for (uint32_t cell = 0; cell < map.columns * map.rows; ++cell) {
            // Of the eight rolls one blocks the cell, one puts fighter 1, 2 or 3 there and six
            // leave it open.
            const uint32_t roll = random() % 8;
            map.walkBlocks.push_back(roll == 0);
            map.occupancy.push_back(roll == 1 ? uint16_t(1 + random() % 3) : kFreeCell);
        }
        const uint32_t n = 1 + random() % 3;
        const Tile start{int32_t(random() % map.columns), int32_t(random() % map.rows)};
        // The target ranges from -1 to columns and from -1 to rows, so it can lie one cell outside
        // any edge. The cast comes before the subtraction to keep the result signed.
        const Tile target{int32_t(random() % (map.columns + 2)) - 1, int32_t(random() % (map.rows + 2)) - 1};
        // Exact comparison works because sums of 1.0 and 1.5 of this size have no rounding in a
        // float.
        EXPECT_EQ(distance(map, n, target, start), literalDistance(map, n, target, start))
            << "round " << round << " start " << start[0] << "," << start[1] << " target " << target[0] << ","
            << target[1] << " n " << n;
    }
}

// Records each scored tile with its depth and the occupancy it saw there.
class Recorder final : public TileScorer {
public:
    struct Visit {
        uint32_t depth;
        Tile tile;
        uint16_t occupant;
    };
    std::vector<Visit> visits;
    // Counts visits from 1, as the visit is recorded before the test; the default is never
    // reached.
    size_t failAt = SIZE_MAX;

    Status scoreTile(const SearchPlan& plan, uint32_t depth, Tile tile) override
    {
        visits.push_back({depth, tile, plan.occupancy[size_t(tile[1]) * plan.columns + size_t(tile[0])]});
        // The search must have written the tile into the path at this depth before it asks for a
        // score.
        if (plan.path[depth] != tile) return Error::ScriptFault;
        if (visits.size() == failAt) return Error::ScriptFault;
        return success();
    }
};

// The plan keeps a pointer to the recorder, so the recorder must outlive it. mayMove stays at its
// default, under which the search does walk on.
SearchPlan planOver(GridMap& map, Recorder& recorder, uint16_t mover)
{
    SearchPlan plan;
    plan.columns = map.columns;
    plan.rows = map.rows;
    plan.walkBlocks = map.walkBlocks;
    plan.occupancy = map.occupancy;
    plan.mover = mover;
    plan.scorer = &recorder;
    return plan;
}

TEST(SearchPaths, ClockwiseFromTheNorthWestEveryPath)
{
    GridMap map({"...", ".0.", "..."});
    Recorder recorder;
    SearchPlan plan = planOver(map, recorder, 0);
    ASSERT_TRUE(searchPaths(plan, 0, {1, 1}, 1.0f));
    // Budget 1: the start, then the straight neighbours (diagonals cost 1.5
    // and arrive with a budget below 0), each scored with the mover marked there.
    std::vector<Tile> tiles;
    for (const Recorder::Visit& visit : recorder.visits) {
        tiles.push_back(visit.tile);
        EXPECT_EQ(visit.occupant, 0);
    }
    // Clockwise from the north-west, the affordable steps come as north, east, south, west.
    EXPECT_EQ(tiles, (std::vector<Tile>{{1, 1}, {1, 0}, {2, 1}, {1, 2}, {0, 1}}));
    // The mover is back on its own cell; nothing else is left marked.
    EXPECT_EQ(map.occupancy, (std::vector<uint16_t>{kFreeCell, kFreeCell, kFreeCell, kFreeCell, 0, kFreeCell,
                                                    kFreeCell, kFreeCell, kFreeCell}));

    // Budget 2: no visited set, so the start is scored again from each neighbour.
    Recorder again;
    SearchPlan wider = planOver(map, again, 0);
    ASSERT_TRUE(searchPaths(wider, 0, {1, 1}, 2.0f));
    size_t starts = 0;
    // Five is the first visit plus one return from each straight neighbour. A diagonal leaves 0.5,
    // too little to come back.
    for (const Recorder::Visit& visit : again.visits) starts += visit.tile == Tile{1, 1};
    EXPECT_EQ(starts, 5u);
}

TEST(SearchPaths, StopsAndErrors)
{
    // Fighter 5 is not drawn on the map, so a 5 left behind by a search would show up in the final
    // count.
    GridMap map({"....", ".#1.", "...."});
    const struct {
        const char* name;
        uint32_t depth;
        Tile tile;
        float budget;
        bool mayMove;
        size_t visits;
    } cases[] = {
        {"budget below 0", 0, {0, 0}, -0.5f, true, 0},
        {"NaN budget", 0, {0, 0}, std::numeric_limits<float>::quiet_NaN(), true, 0},
        {"too deep", 32, {0, 0}, 5.0f, true, 0},
        {"deepest scores only", 31, {0, 0}, 5.0f, true, 1},
        {"off the grid", 0, {4, 0}, 5.0f, true, 0},
        {"may not move", 0, {0, 0}, 5.0f, false, 1},
        // Blocked and held cells are never entered.
        {"walled in", 0, {0, 0}, 1.0f, true, 3},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        SearchPlan plan = planOver(map, recorder, 5);
        plan.mayMove = c.mayMove;
        ASSERT_TRUE(searchPaths(plan, c.depth, c.tile, c.budget)) << c.name;
        EXPECT_EQ(recorder.visits.size(), c.visits) << c.name;
    }
    Recorder failing;
    failing.failAt = 2;
    SearchPlan plan = planOver(map, failing, 5);
    EXPECT_EQ(searchPaths(plan, 0, {0, 0}, 3.0f).error(), Error::ScriptFault);
    EXPECT_EQ(failing.visits.size(), 2u);
    // After the failure the mover's mark is gone as well: cell 6 is (2, 1), still held by fighter
    // 1, and the other 11 cells are free.
    EXPECT_EQ(map.occupancy[6], 1);
    EXPECT_EQ(std::count(map.occupancy.begin(), map.occupancy.end(), kFreeCell), 11);
}

} // namespace
} // namespace qm::core
