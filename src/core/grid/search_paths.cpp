/*
 * Walks every path depth first by recursion, sharing one path array and one occupancy map across
 * all branches. Each call overwrites its own depth's path entry, so the entries up to that depth
 * are the current path.
 */
#include "core/grid/search_paths.h"

#include <algorithm>
#include <vector>

namespace qm::core {

namespace {


constexpr uint32_t kDeepest = kSearchPathCapacity - 1;

Status searchFrom(SearchPlan& plan, const GridView& grid, uint32_t depth, Tile tile, float budget)
{
    if (!(budget >= 0.0f) || depth > kDeepest || !grid.onGrid(tile)) return success();
    plan.path[depth] = tile;
    fillFootprint(plan.occupancy, plan.columns, plan.rows, tile, plan.footprint, plan.mover);
    // The result is held back until the square is freed, so a scorer's error leaves no mark behind
    // either.
    const Status scored = plan.scorer ? plan.scorer->scoreTile(plan, depth, tile) : success();
    fillFootprint(plan.occupancy, plan.columns, plan.rows, tile, plan.footprint, kFreeCell);
    QM_TRY(scored);
    if (!plan.mayMove) return success();
    for (const SearchStep& step : kSearchSteps) {
        const Tile next{tile[0] + step.dx, tile[1] + step.dy};
        if (!footprintFits(grid, next, plan.footprint, plan.mover)) continue;
        // The callee's first check ends an overspent step: from budget 1 a straight step arrives
        // with 0 and is scored, a diagonal one arrives with -0.5 and is not.
        QM_TRY(searchFrom(plan, grid, depth + 1, next, budget - step.cost));
    }
    return success();
}

} // namespace

Status searchPaths(SearchPlan& plan, uint32_t depth, Tile tile, float budget)
{
    const GridView grid(plan.columns, plan.rows, plan.walkBlocks, plan.occupancy);
    if (grid.cellCount() == 0) return success();
    // Scoring frees every square it marked, the mover's own cells among them
    // when the walk passes its tile: the map is given back as it was.
    return catchOutOfMemory([&]() -> Status {
        const std::vector<uint16_t> before(plan.occupancy.begin(), plan.occupancy.end());
        const Status searched = searchFrom(plan, grid, depth, tile, budget);
        std::copy(before.begin(), before.end(), plan.occupancy.begin());
        return searched;
    });
}

} // namespace qm::core
