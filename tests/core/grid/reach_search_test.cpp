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
#include <vector>

namespace qm::core {
namespace {

using qm::testing::GridMap;

float distance(const GridMap& map, uint32_t footprint, Tile target, Tile start)
{
    Result<ReachScratch> scratch = ReachScratch::make(map.view(), *std::pmr::get_default_resource());
    EXPECT_TRUE(scratch);
    std::vector<float> memo(map.view().cellCount(), std::numeric_limits<float>::quiet_NaN());
    return reachDistance(map.view(), footprint, *scratch, memo, target, start);
}

TEST(ReachDistance, DistancesByTable)
{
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
    memo[2 * 5 + 0] = 42.0f;
    EXPECT_EQ(reachDistance(map.view(), 1, *scratch, memo, {4, 0}, {0, 2}), 42.0f);
    // A memo of another size answers -1 and writes nothing.
    std::vector<float> wrong(3, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(reachDistance(map.view(), 1, *scratch, wrong, {4, 0}, {0, 2}), -1.0f);
    EXPECT_TRUE(std::isnan(wrong[0]));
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
    size_t failAt = SIZE_MAX;

    Status scoreTile(const SearchPlan& plan, uint32_t depth, Tile tile) override
    {
        visits.push_back({depth, tile, plan.occupancy[size_t(tile[1]) * plan.columns + size_t(tile[0])]});
        if (plan.path[depth] != tile) return Error::ScriptFault;
        if (visits.size() == failAt) return Error::ScriptFault;
        return success();
    }
};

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
    EXPECT_EQ(tiles, (std::vector<Tile>{{1, 1}, {1, 0}, {2, 1}, {1, 2}, {0, 1}}));
    // The mover is back on its own cell; nothing else is left marked.
    EXPECT_EQ(map.occupancy, (std::vector<uint16_t>{kFreeCell, kFreeCell, kFreeCell, kFreeCell, 0, kFreeCell,
                                                    kFreeCell, kFreeCell, kFreeCell}));

    // Budget 2: no visited set, so the start is scored again from each neighbour.
    Recorder again;
    SearchPlan wider = planOver(map, again, 0);
    ASSERT_TRUE(searchPaths(wider, 0, {1, 1}, 2.0f));
    size_t starts = 0;
    for (const Recorder::Visit& visit : again.visits) starts += visit.tile == Tile{1, 1};
    EXPECT_EQ(starts, 5u);
}

TEST(SearchPaths, StopsAndErrors)
{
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
    EXPECT_EQ(map.occupancy[6], 1);
    EXPECT_EQ(std::count(map.occupancy.begin(), map.occupancy.end(), kFreeCell), 11);
}

} // namespace
} // namespace qm::core
