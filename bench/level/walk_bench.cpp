// The walk planner on 160 × 120 cells (an open field, a maze, a target
// walled off from the actor) beside a binary-heap Dijkstra over the same
// cells, steps and link-free grid, from the target to the actor as the
// planner searches. Both report the nodes they expand.
#include "core/camera/projection.h"
#include "core/classes/world_objects.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fixtures/walk_fixtures.h"
#include "level/actors/walking.h"
#include "loaders/levels/walk_map.h"
#include "rules/lookups/rules_state.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace {

using namespace qm;

// Both ends are in cells. The planner's calls turn them into the middle of an 8-unit cell, so cell
// 5 becomes 5 * 8 + 4 = 44 and cell 150 becomes 1,204; the Dijkstra uses the cells as they are.
constexpr int32_t kWalkFromX = 5, kWalkFromY = 5;
constexpr int32_t kWalkToX = 150, kWalkToY = 110;

struct WalkWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    Object* actor = nullptr;

    explicit WalkWorld(fixtures::WalkField field)
    {
        world.geometry.walk = *levelFiles::readWalkMap(fixtures::benchWalk(field).walkFile());
        Class* cls = *world.runtime.makeClass("walker", nullptr);
        for (const std::string_view name : {"x", "y", "z", "angle"})
            (void)cls->declarations.push(world.runtime.worldArena(), ClassDeclaration{name, TypeKind::Float});
        ClassRecord record;
        record.initForExtension(".act");
        actor = *world::createObject(world, "walker", cls, record);
    }

    // Takes the point (44, 44) at height 0 back through the world's camera to a floor position, so
    // the actor starts in the middle of its cell as the planner sees it.
    void standAtStart()
    {
        const WorldPoint p = projection::unproject(world.camera, kWalkFromX * 8 + 4, kWalkFromY * 8 + 4, 0);
        objectVars::setPosition(*actor, p.x, p.y, p.z);
    }
};

void planWalkBench(benchmark::State& state, fixtures::WalkField field)
{
    WalkWorld walk(field);
    level::WalkSearchReport report;
    for (auto _ : state) {
        // Every round plans from the same place. The reset is inside the loop, so its cost is part
        // of the measured time.
        walk.standAtStart();
        if (!level::walking::planWalk(walk.world, *walk.actor, kWalkToX * 8 + 4, kWalkToY * 8 + 4,
                                      walk.world.worldAllocator, &report))
            state.SkipWithError("planWalk failed");
        benchmark::DoNotOptimize(walk.actor->host->actor.pathLength);
    }
    // The report and the path are those of the last round; all rounds pose the same problem.
    state.counters["expanded"] = report.expanded;
    state.counters["found"] = report.found ? 1 : 0;
    state.counters["points"] = walk.actor->host->actor.pathLength;
}

// The reference: Dijkstra with a binary heap over the same 8 steps and costs.
void dijkstraBench(benchmark::State& state, fixtures::WalkField field)
{
    const WalkMap grid = *levelFiles::readWalkMap(fixtures::benchWalk(field).walkFile());
    const int32_t width = static_cast<int32_t>(grid.width);
    const int32_t height = static_cast<int32_t>(grid.height);
    std::vector<int32_t> cost(grid.cells.size());
    std::vector<int32_t> parent(grid.cells.size());
    uint32_t expanded = 0;
    bool found = false;
    for (auto _ : state) {
        // The costs must be cleared each round, or the last round's values would reject every
        // step. `parent` needs no clearing, since a cell's entry is rewritten when the cell is
        // reached.
        std::fill(cost.begin(), cost.end(), INT32_MAX);
        using Entry = std::pair<int32_t, int32_t>;
        // std::greater turns the heap round so that the cheapest entry is on top; equal costs fall
        // back to the lower cell index.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        // A cell's index is y * width + x: on a grid 160 wide the root is 110 * 160 + 150 = 17,750
        // and the goal 5 * 160 + 5 = 805.
        const int32_t root = kWalkToY * width + kWalkToX;
        const int32_t goal = kWalkFromY * width + kWalkFromX;
        cost[root] = 0;
        open.push({0, root});
        expanded = 0;
        found = false;
        while (!open.empty()) {
            const auto [g, cell] = open.top();
            open.pop();
            // The heap cannot lower an entry's cost, so a cheaper route pushes a second one. A
            // cell queued at 14 + 7 = 21 and then at 15 + 5 = 20 is expanded at 20, and the entry
            // at 21 is dropped here, uncounted.
            if (g > cost[cell]) continue;
            ++expanded;
            // Steps cost more than 0, so a cell's cost is final when it is popped and the search
            // can stop. With no route the heap runs empty instead, and `found` stays false.
            if (cell == goal) {
                found = true;
                break;
            }
            const int32_t x = cell % width;
            const int32_t y = cell / width;
            // Each step is dx, dy and cost: 5 straight and 7 diagonal, a ratio of 1.4, close to
            // √2.
            static constexpr std::array<std::array<int32_t, 3>, 8> kSteps{
                {{-1, -1, 7}, {0, -1, 5}, {1, -1, 7}, {1, 0, 5}, {1, 1, 7}, {0, 1, 5}, {-1, 1, 7}, {-1, 0, 5}}};
            for (const auto& [dx, dy, step] : kSteps) {
                const int32_t nx = x + dx;
                const int32_t ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const int32_t next = ny * width + nx;
                // A cell is entered only if bit 0 of its flags is set; a diagonal step does not
                // look at the two cells beside it. Equal costs are turned away too, which keeps
                // duplicates out of the heap.
                if (!(grid.cells[next].flags & 1) || g + step >= cost[next]) continue;
                cost[next] = g + step;
                // The search runs from the target, so each parent is one step nearer to it:
                // following them from the actor's cell gives the walk in walking order.
                parent[next] = cell;
                open.push({g + step, next});
            }
        }
        benchmark::DoNotOptimize(parent.data());
    }
    state.counters["expanded"] = expanded;
    state.counters["found"] = found ? 1 : 0;
}

BENCHMARK_CAPTURE(planWalkBench, field, fixtures::WalkField::Open);
BENCHMARK_CAPTURE(dijkstraBench, field, fixtures::WalkField::Open);
BENCHMARK_CAPTURE(planWalkBench, maze, fixtures::WalkField::Maze);
BENCHMARK_CAPTURE(dijkstraBench, maze, fixtures::WalkField::Maze);
BENCHMARK_CAPTURE(planWalkBench, walled_off, fixtures::WalkField::WalledOff);
BENCHMARK_CAPTURE(dijkstraBench, walled_off, fixtures::WalkField::WalledOff);

} // namespace
