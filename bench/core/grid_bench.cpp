// The grid queries beside the plain algorithms they stand for: the walk
// field on a 45 × 45 grid with blocks (budgets 5 to 15, footprints 1 to 3)
// beside a Dijkstra over the same grid and steps (goal: at most 4x); a cold
// walking distance beside a plain array-queue breadth-first walk (goal: at
// most 1.5x); the AI's path search with a scorer that does nothing beside a
// bare recursive walk of the same tiles (goal: at most 1.5x), with the tiles
// scored per plan, on open 20 × 20 and 45 × 45 grids. The search explores
// every path: budgets 4 to 8 here; each budget step multiplies the calls by
// about 5.7, so budget 12 scores some 840 million tiles per plan.
#include "bench_rounds.h"
#include "core/grid/reach_distance.h"
#include "core/grid/search_paths.h"
#include "core/grid/walk_field.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <queue>
#include <random>
#include <vector>

namespace {

using qm::core::GridView;
using qm::core::kFreeCell;
using qm::core::Tile;

struct BenchGrid {
    uint32_t side = 0;
    std::vector<uint8_t> blocks;
    std::vector<uint16_t> occupancy;
    GridView view() const { return {side, side, blocks, occupancy}; }
};

// A 45 × 45 grid with about one cell in eight blocked and a few fighters;
// the mover (fighter 0) stands in the middle.
const BenchGrid& blockedGrid()
{
    static const BenchGrid grid = [] {
        BenchGrid g;
        g.side = 45;
        g.blocks.assign(45 * 45, 0);
        g.occupancy.assign(45 * 45, kFreeCell);
        std::mt19937 random(45);
        for (uint8_t& cell : g.blocks) cell = random() % 8 == 0;
        for (uint16_t fighter = 1; fighter < 12; ++fighter) g.occupancy[random() % g.occupancy.size()] = fighter;
        for (uint32_t y = 21; y < 24; ++y)
            for (uint32_t x = 21; x < 24; ++x) {
                g.blocks[y * 45 + x] = 0;
                g.occupancy[y * 45 + x] = kFreeCell;
            }
        return g;
    }();
    return grid;
}

const BenchGrid& openGrid(uint32_t side)
{
    static BenchGrid grids[2];
    BenchGrid& g = grids[side == 20 ? 0 : 1];
    if (g.side != side) {
        g.side = side;
        g.blocks.assign(size_t{side} * side, 0);
        g.occupancy.assign(size_t{side} * side, kFreeCell);
    }
    return g;
}

// ---- walk field

// The textbook method: the largest budget left first, each cell settled once.
void dijkstraField(const GridView& grid, std::vector<float>& field, Tile start, uint32_t footprint, uint16_t mover,
                   float budget)
{
    std::fill(field.begin(), field.end(), -1.0f);
    using Entry = std::pair<float, uint32_t>;
    std::priority_queue<Entry> queue;
    const uint32_t first = static_cast<uint32_t>(grid.cell(start));
    field[first] = budget;
    queue.push({budget, first});
    static constexpr int kSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    while (!queue.empty()) {
        const auto [left, cell] = queue.top();
        queue.pop();
        if (left < field[cell]) continue;
        const int32_t x = static_cast<int32_t>(cell % grid.columns());
        const int32_t y = static_cast<int32_t>(cell / grid.columns());
        for (const auto& step : kSteps) {
            const Tile next{x + step[0], y + step[1]};
            const float d = left - (step[0] != 0 && step[1] != 0 ? qm::core::kHeroDiagonalCost : 1.0f);
            if (d < 0.0f || !qm::core::footprintFits(grid, next, footprint, mover)) continue;
            float& to = field[grid.cell(next)];
            if (d <= to) continue;
            to = d;
            queue.push({d, static_cast<uint32_t>(grid.cell(next))});
        }
    }
}

double dijkstraSeconds(float budget, uint32_t footprint)
{
    const BenchGrid& g = blockedGrid();
    std::vector<float> field(g.blocks.size());
    return qm::bench::secondsPerRound([&] {
        dijkstraField(g.view(), field, {22, 22}, footprint, 0, budget);
        benchmark::DoNotOptimize(field.data());
    });
}

void BM_WalkField(benchmark::State& state)
{
    const float budget = static_cast<float>(state.range(0));
    const auto footprint = static_cast<uint32_t>(state.range(1));
    const BenchGrid& g = blockedGrid();
    std::vector<float> field(g.blocks.size());
    for (auto _ : state) {
        qm::core::walkField(g.view(), field, {22, 22}, footprint, 0, budget, qm::core::kHeroDiagonalCost);
        benchmark::DoNotOptimize(field.data());
    }
    const double own = qm::bench::secondsPerRound([&] {
        qm::core::walkField(g.view(), field, {22, 22}, footprint, 0, budget, qm::core::kHeroDiagonalCost);
        benchmark::DoNotOptimize(field.data());
    });
    state.counters["x_dijkstra"] = own / dijkstraSeconds(budget, footprint);
}
BENCHMARK(BM_WalkField)->ArgsProduct({{5, 10, 15}, {1, 2, 3}});

// ---- walking distance

// Breadth-first over the same steps, marks set when a tile is queued.
float plainDistance(const GridView& grid, std::vector<Tile>& queue, std::vector<uint8_t>& seen, Tile target,
                    Tile start)
{
    std::fill(seen.begin(), seen.end(), uint8_t{0});
    std::vector<float> distance(seen.size());
    size_t head = 0;
    size_t tail = 0;
    queue[tail++] = start;
    seen[grid.cell(start)] = 1;
    static constexpr int kSteps[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    while (head < tail) {
        const Tile tile = queue[head++];
        const float here = distance[grid.cell(tile)];
        if (std::abs(target[0] - tile[0]) <= 1 && std::abs(target[1] - tile[1]) <= 1) return here;
        for (const auto& step : kSteps) {
            const Tile next{tile[0] + step[0], tile[1] + step[1]};
            if (!grid.onGrid(next)) continue;
            const size_t cell = grid.cell(next);
            if (seen[cell] || grid.blocked(cell) || grid.occupant(cell) != kFreeCell) continue;
            seen[cell] = 1;
            distance[cell] = here + (step[0] != 0 && step[1] != 0 ? 1.5f : 1.0f);
            queue[tail++] = next;
        }
    }
    return -1.0f;
}

void BM_ReachDistanceCold(benchmark::State& state)
{
    const BenchGrid& g = blockedGrid();
    const GridView grid = g.view();
    auto scratch = qm::core::ReachScratch::make(grid, *std::pmr::get_default_resource());
    std::vector<float> memo(g.blocks.size());
    const Tile target{2, 40};
    const auto one = [&] {
        std::fill(memo.begin(), memo.end(), std::numeric_limits<float>::quiet_NaN());
        benchmark::DoNotOptimize(qm::core::reachDistance(grid, 1, *scratch, memo, target, {22, 22}));
    };
    for (auto _ : state) one();
    std::vector<Tile> queue(g.blocks.size());
    std::vector<uint8_t> seen(g.blocks.size());
    const double plain = qm::bench::secondsPerRound(
        [&] { benchmark::DoNotOptimize(plainDistance(grid, queue, seen, target, {22, 22})); });
    state.counters["x_bfs"] = qm::bench::secondsPerRound(one) / plain;
}
BENCHMARK(BM_ReachDistanceCold);

// ---- path search

class NoScore final : public qm::core::TileScorer {
public:
    qm::Status scoreTile(const qm::core::SearchPlan&, uint32_t, Tile) override
    {
        ++scored;
        return qm::success();
    }
    uint64_t scored = 0;
};

// The same tiles in the same order, with nothing marked, kept or scored.
uint64_t bareWalk(const GridView& grid, uint32_t depth, Tile tile, float budget)
{
    if (budget < 0.0f || depth > 31 || !grid.onGrid(tile)) return 0;
    uint64_t visited = 1;
    static constexpr float kSteps[8][3] = {{-1, -1, 1.5f}, {0, -1, 1.0f}, {1, -1, 1.5f}, {1, 0, 1.0f},
                                           {1, 1, 1.5f},   {0, 1, 1.0f},  {-1, 1, 1.5f}, {-1, 0, 1.0f}};
    for (const auto& step : kSteps) {
        const Tile next{tile[0] + int32_t(step[0]), tile[1] + int32_t(step[1])};
        if (!qm::core::footprintFits(grid, next, 1, 0)) continue;
        visited += bareWalk(grid, depth + 1, next, budget - step[2]);
    }
    return visited;
}

void BM_SearchPaths(benchmark::State& state)
{
    const auto side = static_cast<uint32_t>(state.range(0));
    const float budget = static_cast<float>(state.range(1));
    BenchGrid g = openGrid(side);
    const Tile start{int32_t(side / 2), int32_t(side / 2)};
    g.occupancy[g.view().cell(start)] = 0;
    NoScore scorer;
    qm::core::SearchPlan plan;
    plan.columns = side;
    plan.rows = side;
    plan.walkBlocks = g.blocks;
    plan.occupancy = g.occupancy;
    plan.mover = 0;
    plan.scorer = &scorer;
    const auto one = [&] { benchmark::DoNotOptimize(qm::core::searchPaths(plan, 0, start, budget).ok()); };
    for (auto _ : state) one();
    scorer.scored = 0;
    one();
    state.counters["scored_per_plan"] = static_cast<double>(scorer.scored);
    const GridView grid = g.view();
    const double bare = qm::bench::secondsPerRound([&] { benchmark::DoNotOptimize(bareWalk(grid, 0, start, budget)); }, 5);
    state.counters["x_bare"] = qm::bench::secondsPerRound(one, 5) / bare;
}
BENCHMARK(BM_SearchPaths)->ArgsProduct({{20, 45}, {4, 5, 6, 7, 8}})->Unit(benchmark::kMillisecond);

} // namespace
