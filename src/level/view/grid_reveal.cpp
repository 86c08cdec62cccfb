/*
 * Lists the sides of the reachable free cells and fades them in and out as a wave. update rebuilds
 * the list when the map changes, turns elapsed ticks into steps and passes them to advance, which
 * moves the levels according to the shared mode and speed. The list's breadth-first order shapes
 * the wave: showing runs through it forwards from the start cell, hiding runs backwards, so
 * reordering the edges changes the effect.
 */
#include "level/view/grid_reveal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>

namespace qm::view::gridReveal {
namespace {

constexpr uint64_t kMostSteps = 200;
constexpr int32_t kFullSpeed = 80;
constexpr int32_t kSpeedStep = 4;
constexpr float kEdgeCost = 0.25f;
constexpr int32_t kTopLevel = 16;
// Only a free cell closer than this to (0, 0) starts the walk.
constexpr double kStartReach = 141.4213562373095;

} // namespace

Reveal& current()
{
    static Reveal reveal;
    return reveal;
}

void setMode(uint8_t mode) { current().mode = static_cast<Mode>(std::min<uint8_t>(mode, 2)); }

void toggle()
{
    Reveal& reveal = current();
    // Each toggle accelerates again from rest, and pressing it halfway through a fade reverses
    // from the levels reached so far.
    reveal.speed = 0;
    reveal.mode = reveal.mode == Mode::Showing ? Mode::Hiding : Mode::Showing;
}

std::vector<level::GridEdge> buildEdges(std::span<const uint8_t> cells, uint32_t columns, uint32_t rows)
{
    std::vector<level::GridEdge> edges;
    const size_t count = size_t{columns} * rows;
    // A map shorter than its stated size yields no edges, which keeps every index below within
    // bounds.
    if (cells.size() < count) return edges;
    auto isFree = [&](int64_t column, int64_t row) {
        return column >= 0 && row >= 0 && column < columns && row < rows &&
               (cells[static_cast<size_t>(row) * columns + static_cast<size_t>(column)] & 1) == 0;
    };

    std::optional<size_t> start;
    double nearest = kStartReach;
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column) {
            if (!isFree(column, row)) continue;
            const double distance = std::sqrt(double(row) * row + double(column) * column);
            // The strict comparison gives a tie to the cell met first in row order.
            if (distance < nearest) {
                nearest = distance;
                start = size_t{row} * columns + column;
            }
        }
    if (!start) return edges;

    // kSeen means queued, so that no cell enters the queue twice; kDone means taken from the
    // queue, with its sides being listed or already listed.
    enum : uint8_t { kSeen = 1, kDone = 2 };
    std::vector<uint8_t> marks(count, 0);
    std::deque<size_t> queue{*start};
    marks[*start] = kSeen;
    static constexpr std::array<std::array<int32_t, 2>, 4> kSides{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    while (!queue.empty()) {
        const size_t cell = queue.front();
        queue.pop_front();
        marks[cell] |= kDone;
        const int64_t column = static_cast<int64_t>(cell % columns);
        const int64_t row = static_cast<int64_t>(cell / columns);
        for (uint8_t side = 0; side < 4; ++side) {
            const int64_t nextColumn = column + kSides[side][0];
            const int64_t nextRow = row + kSides[side][1];
            const bool open = isFree(nextColumn, nextRow);
            const size_t next = open ? static_cast<size_t>(nextRow) * columns + static_cast<size_t>(nextColumn) : 0;
            // A side shared by two free cells is added by whichever is handled first; the second
            // finds its neighbour done and skips it. Two free cells side by side give 4 + 3 = 7
            // edges.
            if (!open || !(marks[next] & kDone))
                edges.push_back({0, static_cast<uint8_t>(column), static_cast<uint8_t>(row),
                                 static_cast<uint8_t>(side + 1)});
            if (open && !marks[next]) {
                marks[next] = kSeen;
                queue.push_back(next);
            }
        }
    }
    return edges;
}

void advance(Reveal& reveal, std::span<level::GridEdge> edges, uint64_t steps)
{
    for (uint64_t step = 0; step < steps; ++step) {
        if (reveal.mode == Mode::Hidden) return;
        // Speed grows by 4 a step up to 80, so a fade reaches full pace after 20 steps.
        if (reveal.speed < kFullSpeed) reveal.speed += kSpeedStep;
        float budget = static_cast<float>(reveal.speed);
        if (reveal.mode == Mode::Showing) {
            for (level::GridEdge& edge : edges) {
                // Finished edges cost nothing, so the budget passes on to those further along.
                if (edge.level >= kTopLevel) continue;
                budget -= kEdgeCost;
                // The edge that uses up the budget is not raised: speed 4 pays for 15 edges in a
                // step, speed 80 for 319.
                if (budget <= 0.0f) break;
                ++edge.level;
            }
            continue;
        }
        bool lowered = false;
        for (auto edge = edges.rbegin(); edge != edges.rend(); ++edge) {
            if (edge->level <= 0) continue;
            budget -= kEdgeCost;
            if (budget <= 0.0f) break;
            --edge->level;
            lowered = true;
        }
        // The budget always covers at least one edge, so lowering none means that all levels are 0
        // and the fade is over.
        if (!lowered) reveal.mode = Mode::Hidden;
    }
}

Status update(Reveal& reveal, level::GridEdges& edges, std::span<const uint8_t> cells, uint32_t columns,
              uint32_t rows, uint64_t tick)
{
    return catchOutOfMemory([&]() -> Status {
        const std::span<const uint8_t> map = cells.first(std::min(cells.size(), size_t{columns} * rows));
        // A change in the number of rows shows up as a different map length, so only the columns
        // need their own comparison.
        if (!edges.built || edges.columns != columns || !std::ranges::equal(map, edges.cells)) {
            edges.edges = buildEdges(map, columns, rows);
            edges.cells.assign(map.begin(), map.end());
            edges.columns = columns;
            // Set after the list and the map copy are in place, so a first build that runs out of
            // memory is tried again.
            edges.built = true;
            edges.tick = tick;
        }
        // A tick that goes backwards gives no steps instead of a huge unsigned difference. Ticks
        // beyond the cap are dropped, not saved for the next call.
        const uint64_t steps = tick > edges.tick ? std::min(tick - edges.tick, kMostSteps) : 0;
        edges.tick = tick;
        advance(reveal, edges.edges, steps);
        return success();
    });
}

} // namespace qm::view::gridReveal
