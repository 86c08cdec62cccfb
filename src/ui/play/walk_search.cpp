#include "ui/play/walk_search.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/walk_start.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace qm::ui::play {

namespace {

struct Step {
    int32_t dx = 0;
    int32_t dy = 0;
    float cost = 0.0f;
};

// The order the search tries neighbours in decides which of two equal paths wins.
constexpr std::array<Step, 8> kSearchSteps = {{{-1, -1, 1.51f},
                                               {0, -1, 1.0f},
                                               {1, -1, 1.51f},
                                               {-1, 0, 1.0f},
                                               {1, 0, 1.0f},
                                               {-1, 1, 1.51f},
                                               {0, 1, 1.0f},
                                               {1, 1, 1.51f}}};

// Paths of different real cost differ by at least 0.01 (steps of 1 and
// 1.51); sums taken in another order differ by far less than this.
constexpr float kCostSlack = 0.004f;
// A path of a cost below this has at most 98 steps: it fits the path cap.
constexpr float kCheapestWithinCap = static_cast<float>(kMaxWalkPath - 2);

bool onSearchGrid(const WalkSearch& search, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && static_cast<uint32_t>(x) < search.columns && static_cast<uint32_t>(y) < search.rows;
}

size_t searchCell(const WalkSearch& search, int32_t x, int32_t y)
{
    return static_cast<size_t>(y) * search.columns + static_cast<size_t>(x);
}

bool walkable(const WalkSearch& search, size_t cell)
{
    return (search.walkBlocks[cell] & 1u) == 0 && search.occupancy[cell] == kNoFighter;
}

} // namespace

WalkSearch makeWalkSearch(const BattleState& battle, WalkTile target)
{
    WalkSearch search;
    search.columns = battle.columns;
    search.rows = battle.rows;
    const size_t cells = size_t{battle.columns} * battle.rows;
    if (battle.walkBlocks.size() >= cells && battle.occupancy.size() >= cells) {
        search.walkBlocks = {battle.walkBlocks.data(), cells};
        search.occupancy = {battle.occupancy.data(), cells};
    } else {
        search.columns = search.rows = 0;
    }
    search.target = target;
    search.visited.assign(size_t{search.columns} * search.rows, 0);
    return search;
}

void prepareWalkSearch(WalkSearch& search, WalkTile start, float budget)
{
    const size_t cells = size_t{search.columns} * search.rows;
    search.remainingCost.assign(cells, -1.0f);
    if (!onSearchGrid(search, search.target[0], search.target[1])) return;
    // A reverse search from the target: a cell that cannot be walked through
    // (the walker's own tile among them) gets its cost but leads nowhere.
    using Entry = std::pair<float, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const size_t target = searchCell(search, search.target[0], search.target[1]);
    search.remainingCost[target] = 0.0f;
    open.push({0.0f, target});
    // Cells dearer than the budget cannot lead to the target in time; when
    // the walker's own cell is cheap enough for its cheapest paths to fit
    // the path cap, cells dearer than it lie on no path the search keeps.
    // Both stay unreachable (-1).
    const bool startOnGrid = onSearchGrid(search, start[0], start[1]);
    const size_t startCell = startOnGrid ? searchCell(search, start[0], start[1]) : 0;
    float limit = budget + kCostSlack;
    while (!open.empty()) {
        const auto [cost, cell] = open.top();
        open.pop();
        if (cost > search.remainingCost[cell]) continue;
        if (cost > limit) break;
        if (startOnGrid && cell == startCell && cost < kCheapestWithinCap) limit = std::min(limit, cost + kCostSlack);
        if (cell != target && !walkable(search, cell)) continue;
        const auto x = static_cast<int32_t>(cell % search.columns);
        const auto y = static_cast<int32_t>(cell / search.columns);
        for (const Step& step : kSearchSteps) {
            const int32_t nx = x + step.dx;
            const int32_t ny = y + step.dy;
            if (!onSearchGrid(search, nx, ny)) continue;
            const size_t next = searchCell(search, nx, ny);
            const float through = cost + step.cost;
            float& known = search.remainingCost[next];
            if (known >= 0.0f && known <= through) continue;
            known = through;
            open.push({through, next});
        }
    }
}

float walkSearch(WalkSearch& search, uint32_t depth, WalkTile tile, float budget)
{
    if (budget < 0.0f || budget <= search.bestRemaining || depth >= kMaxWalkPath) return search.bestRemaining;
    const size_t cell = searchCell(search, tile[0], tile[1]);
    if (!search.remainingCost.empty()) {
        // Only tiles on a path as cheap as the cheapest (within rounding)
        // can give the path the full search keeps: the others are left out.
        const float left = search.remainingCost[cell];
        if (left < 0.0f) return search.bestRemaining;
        // Every cheapest path of a cost below the path cap fits in it, so the
        // search keeps one of them; past the cap a dearer path may win.
        if (depth == 0) search.pruneFloor = (left < kCheapestWithinCap ? budget - left : 0.0f) - kCostSlack;
        if (budget - left < search.pruneFloor) return search.bestRemaining;
    }
    search.visited[cell] = 1;
    search.path[depth] = tile;
    if (tile == search.target) {
        std::copy_n(search.path.begin(), depth + 1, search.bestPath.begin());
        search.bestLength = depth + 1;
        search.bestRemaining = budget;
    } else {
        for (const Step& step : kSearchSteps) {
            const int32_t nx = tile[0] + step.dx;
            const int32_t ny = tile[1] + step.dy;
            if (!onSearchGrid(search, nx, ny)) continue;
            const size_t next = searchCell(search, nx, ny);
            if (search.visited[next] != 0 || !walkable(search, next)) continue;
            walkSearch(search, depth + 1, {nx, ny}, budget - step.cost);
        }
    }
    search.visited[cell] = 0;
    return search.bestRemaining;
}

Status battleWalkTo(BattleState& battle, World& world, uint16_t fighter, WalkTile tile)
{
    if (fighter >= battle.fighters.size()) return success();
    BattleFighter& walker = battle.fighters[fighter];
    WalkSearch search = makeWalkSearch(battle, tile);
    if (!onSearchGrid(search, walker.tile[0], walker.tile[1]) || !onSearchGrid(search, tile[0], tile[1]))
        return success();
    const size_t target = searchCell(search, tile[0], tile[1]);
    if (!walkable(search, target)) return success();
    const int32_t range = battle::walkRange(walker);
    const int32_t bonus = battle::walkBonus(world, walker);
    const float budget = static_cast<float>(range + bonus) - walker.walkSpent;
    prepareWalkSearch(search, walker.tile, budget);
    walkSearch(search, 0, walker.tile, budget);
    if (search.bestRemaining < 0.0f || search.bestLength <= 1) return success();
    walker.walkSpent = static_cast<float>(bonus + range) - search.bestRemaining;
    return battle::startWalk(battle, world, fighter, std::span<const WalkTile>(search.bestPath.data(), search.bestLength));
}

} // namespace qm::ui::play
