/*
 * Floods outward from a start tile, first in first out over eight neighbours, until the mover's
 * square stands beside the target. The overload taking the scratch forwards to the one over spans,
 * which does the walk. The memo is consulted before the flood and keyed by start cell alone, so
 * one memo serves a single target, footprint and state of the grid.
 */
#include "core/grid/reach_distance.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::core {

Result<ReachScratch> ReachScratch::make(const GridView& grid, std::pmr::memory_resource& memory)
{
    return catchOutOfMemory([&]() -> Result<ReachScratch> {
        ReachScratch scratch(memory);
        // A 10 × 10 grid gets 801 items; reachDistance compares the size exactly, so this formula
        // and that check must change together.
        scratch.queue_.resize(grid.cellCount() * 8 + 1);
        scratch.visited_.resize(grid.cellCount());
        return scratch;
    });
}

namespace {

struct DistanceStep {
    int32_t dx;
    int32_t dy;
    float cost;
};
// The order is part of the answer: straight steps are queued first, so from one cell a straight
// arrival at 1 wins over a diagonal one at 1.5.
constexpr std::array<DistanceStep, 8> kDistanceSteps{{{0, -1, 1.0f},
                                                      {1, 0, 1.0f},
                                                      {0, 1, 1.0f},
                                                      {-1, 0, 1.0f},
                                                      {-1, -1, 1.5f},
                                                      {1, -1, 1.5f},
                                                      {1, 1, 1.5f},
                                                      {-1, 1, 1.5f}}};

// A footprint of 2 at column 5 covers 5 and 6, so target columns 4 to 7 count as near.
bool nearTarget(Tile tile, uint32_t footprint, Tile target)
{
    return int64_t{target[0]} >= int64_t{tile[0]} - 1 && int64_t{target[0]} <= int64_t{tile[0]} + footprint &&
           int64_t{target[1]} >= int64_t{tile[1]} - 1 && int64_t{target[1]} <= int64_t{tile[1]} + footprint;
}

// Every cell of the square at `to` outside the square at `from` is on the
// grid, open and free.
bool stepOpen(const GridView& grid, Tile from, Tile to, uint32_t footprint)
{
    if (footprint == 1) {  // one cell, never the one it leaves
        if (!grid.onGrid(to)) return false;
        const size_t cell = grid.cell(to);
        return !grid.blocked(cell) && grid.occupant(cell) == kFreeCell;
    }
    for (uint32_t dy = 0; dy < footprint; ++dy) {
        for (uint32_t dx = 0; dx < footprint; ++dx) {
            const int64_t x = int64_t{to[0]} + dx;
            const int64_t y = int64_t{to[1]} + dy;
            // Cells the square already covers may hold the mover's own index, so they are not
            // tested: from (3, 3) to (4, 3) with footprint 2 only (5, 3) and (5, 4) are.
            const bool covered = x >= from[0] && x < int64_t{from[0]} + footprint && y >= from[1] &&
                                 y < int64_t{from[1]} + footprint;
            if (covered) continue;
            if (!grid.onGrid(x, y)) return false;
            const size_t cell = grid.cell(x, y);
            if (grid.blocked(cell) || grid.occupant(cell) != kFreeCell) return false;
        }
    }
    return true;
}

} // namespace

float reachDistance(const GridView& grid, uint32_t footprint, ReachScratch& scratch, std::span<float> memo,
                    Tile target, Tile start)
{
    return reachDistance(grid, footprint, scratch.queue(), scratch.visited(), memo, target, start);
}

float reachDistance(const GridView& grid, uint32_t footprint, std::span<ReachScratch::Item> queue,
                    std::span<uint8_t> visited, std::span<float> memo, Tile target, Tile start)
{
    const size_t cells = grid.cellCount();
    if (!grid.onGrid(start)) return -1.0f;
    if (memo.size() != cells || visited.size() != cells || queue.size() != cells * 8 + 1) return -1.0f;
    // A reference, so the answers assigned below land in the memo; a stored -1 counts as known and
    // spares repeating a failed walk.
    float& known = memo[grid.cell(start)];
    if (!std::isnan(known)) return known;

    std::fill(visited.begin(), visited.end(), uint8_t{0});
    // A cell's first queued item is always taken before its later ones,
    // which would only be skipped as visited: marking a cell when it is
    // queued gives the same answers with every cell queued once.
    size_t head = 0;
    size_t tail = 0;
    queue[tail++] = {start, 0.0f};
    visited[grid.cell(start)] = 1;
    while (head < tail) {
        const ReachScratch::Item item = queue[head++];
        // Tested on leaving the queue, so a start already near gives 0.
        if (nearTarget(item.tile, footprint, target)) {
            known = item.distance;
            return known;
        }
        for (const DistanceStep& step : kDistanceSteps) {
            const Tile next{item.tile[0] + step.dx, item.tile[1] + step.dy};
            if (!grid.onGrid(next) || visited[grid.cell(next)] || !stepOpen(grid, item.tile, next, footprint)) continue;
            // With each cell queued once, tail stays at or below the cell count, short of this
            // bound.
            if (tail == queue.size()) break;
            visited[grid.cell(next)] = 1;
            queue[tail++] = {next, item.distance + step.cost};
        }
    }
    known = -1.0f;
    return known;
}

} // namespace qm::core
