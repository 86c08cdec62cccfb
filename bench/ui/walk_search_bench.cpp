// The player's walk search on an open 45 × 45 battle grid, budgets 3 to 12,
// one target at the edge of reach and one just beyond, beside a plain
// Dijkstra from the walker that gives the same best remaining budget (goal:
// the search within 3 times the Dijkstra). A round is all twenty searches.
#include "bench_rounds.h"
#include "core/world/battle_state.h"
#include "ui/play/walk_search.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory_resource>
#include <queue>
#include <utility>
#include <vector>

namespace {

using namespace qm;
using ui::play::WalkTile;

constexpr uint32_t kSide = 45;
// The centre cell, with 22 cells on each side. The farthest target, for budget 12, is 10 columns
// east and 5 rows south at (32, 27), so the targets stay on the grid.
constexpr WalkTile kStart{22, 22};

struct Target {
    float budget = 0.0f;
    WalkTile tile{};
};

// Cost over open ground: diagonal steps cover the shorter axis at 1.51 each and straight steps the
// rest at 1. For (3, 1) that is 1.51 + 2 = 3.51. The step prices must match those in dijkstra(),
// or the targets no longer straddle the budget.
float pathCost(int32_t dx, int32_t dy)
{
    const int32_t across = std::min(std::abs(dx), std::abs(dy));
    const int32_t along = std::max(std::abs(dx), std::abs(dy)) - across;
    return 1.51f * float(across) + float(along);
}

// One grid and target list serve both searches, and the const methods leave them unchanged, so
// rounds can be repeated and interleaved freely.
struct OpenGrid {
    BattleState battle{*std::pmr::new_delete_resource()};
    std::vector<Target> targets;

    OpenGrid()
    {
        battle.columns = kSide;
        battle.rows = kSide;
        battle.walkBlocks.assign(size_t{kSide} * kSide, 0);
        battle.occupancy.assign(size_t{kSide} * kSide, kNoFighter);
        battle.occupancy[size_t(kStart[1]) * kSide + size_t(kStart[0])] = 0;
        for (int budget = 3; budget <= 12; ++budget) {
            // Two steps east for one south-east: the furthest such tile in reach, then one further.
            int32_t dx = 1;
            while (pathCost(dx + 1, (dx + 1) / 2) <= float(budget)) ++dx;
            // For budget 3, dx stops at 2: (2, 1) costs 2.51 and (3, 1) would cost 3.51. This
            // target is then (24, 23) and the next one (25, 23).
            targets.push_back({float(budget), {kStart[0] + dx, kStart[1] + dx / 2}});
            targets.push_back({float(budget), {kStart[0] + dx + 1, kStart[1] + (dx + 1) / 2}});
        }
    }

    float search(const Target& target) const
    {
        // The search is built and prepared anew for each target, so its setup counts towards the
        // measured time.
        ui::play::WalkSearch walk = ui::play::makeWalkSearch(battle, target.tile);
        ui::play::prepareWalkSearch(walk, kStart, target.budget);
        return ui::play::walkSearch(walk, 0, kStart, target.budget);
    }

    // Costs from the walker over free cells; the budget left at the target, or -1.
    float dijkstra(const Target& target) const
    {
        // Real costs are never negative, so -1 can mark a cell not reached yet.
        std::vector<float> cost(size_t{kSide} * kSide, -1.0f);
        using Entry = std::pair<float, size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        const size_t start = size_t(kStart[1]) * kSide + size_t(kStart[0]);
        const size_t goal = size_t(target.tile[1]) * kSide + size_t(target.tile[0]);
        cost[start] = 0.0f;
        open.push({0.0f, start});
        while (!open.empty()) {
            const auto [known, cell] = open.top();
            open.pop();
            // A cell is pushed again whenever its cost drops; the older, dearer entries are
            // dropped here.
            if (known > cost[cell]) continue;
            // Every step costs more than zero, so a cell's cost is final once it leaves the queue.
            if (cell == goal) break;
            const int32_t x = int32_t(cell % kSide);
            const int32_t y = int32_t(cell / kSide);
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if ((dx | dy) == 0) continue;
                    const int32_t nx = x + dx;
                    const int32_t ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= int32_t(kSide) || ny >= int32_t(kSide)) continue;
                    const size_t next = size_t(ny) * kSide + size_t(nx);
                    if ((battle.walkBlocks[next] & 1) != 0 || battle.occupancy[next] != kNoFighter) continue;
                    const float through = known + (dx != 0 && dy != 0 ? 1.51f : 1.0f);
                    if (cost[next] >= 0.0f && cost[next] <= through) continue;
                    cost[next] = through;
                    open.push({through, next});
                }
            }
        }
        // The budget does not prune the expansion; a target beyond it is still reached, then
        // reported as -1.
        if (cost[goal] < 0.0f || cost[goal] > target.budget) return -1.0f;
        return target.budget - cost[goal];
    }

    void searchRound() const
    {
        for (const Target& target : targets) benchmark::DoNotOptimize(search(target));
    }
    void dijkstraRound() const
    {
        for (const Target& target : targets) benchmark::DoNotOptimize(dijkstra(target));
    }
};

void BM_WalkSearch(benchmark::State& state)
{
    const OpenGrid grid;
    for (const Target& target : grid.targets) {
        // Checked before any timing. The tolerance absorbs float sums added in different orders; a
        // target both find out of reach gives -1 on each side.
        if (std::fabs(grid.search(target) - grid.dijkstra(target)) > 1e-3f) {
            state.SkipWithError("the search and the Dijkstra disagree on the budget left");
            return;
        }
    }
    for (auto _ : state) grid.searchRound();
    const double dijkstra = bench::secondsPerRound([&] { grid.dijkstraRound(); }, 200);
    const double search = bench::secondsPerRound([&] { grid.searchRound(); }, 200);
    // Nanoseconds for a whole round of twenty searches, not for one.
    state.counters["dijkstra_ns"] = dijkstra * 1e9;
    state.counters["search_over_dijkstra"] = dijkstra > 0.0 ? search / dijkstra : 0.0;
}
BENCHMARK(BM_WalkSearch);

void BM_WalkDijkstra(benchmark::State& state)
{
    const OpenGrid grid;
    for (auto _ : state) grid.dijkstraRound();
}
BENCHMARK(BM_WalkDijkstra);

} // namespace
