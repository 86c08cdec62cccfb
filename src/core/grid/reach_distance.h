// The walking distance from a tile to within a step of a target, as the
// battle AI weighs distances: a breadth-first walk whose first arrival
// decides, memoised per start tile.
#pragma once

#include "core/grid/grid_view.h"
#include "platform/result.h"

#include <cstdint>
#include <memory_resource>
#include <span>
#include <vector>

namespace qm::core {

// The scratch of the distance walks of one plan: a queue of 8 × cells + 1
// items (every cell enters at most once from each of its 8 neighbours, the
// start once more) and a visited mark per cell. Made once per plan and grid.
class ReachScratch {
public:
    // Errors: OutOfMemory.
    static Result<ReachScratch> make(const GridView& grid, std::pmr::memory_resource& memory);

    struct Item {
        Tile tile;
        float distance;
    };
    std::span<Item> queue() { return queue_; }
    std::span<uint8_t> visited() { return visited_; }

private:
    ReachScratch(std::pmr::memory_resource& memory) : queue_(&memory), visited_(&memory) {}
    std::pmr::vector<Item> queue_;
    std::pmr::vector<uint8_t> visited_;
};

// The distance (straight steps 1, diagonal 1.5) from `start` to the first
// tile from which the mover's n × n square lies within one tile of
// `target`; -1 when none is reached. A step is taken when every cell the
// moved square adds lies on the grid, is not walk-blocked and is free. The
// first arrival in queue order decides, even when a cheaper path is queued
// later. `memo` holds one value per cell for this target, NaN where none is
// known yet; the answer is written to the start's cell. A start off the grid
// gives -1 unmemoised; scratch or a memo made for another grid gives -1.
float reachDistance(const GridView& grid, uint32_t footprint, ReachScratch& scratch, std::span<float> memo,
                    Tile target, Tile start);
// The same over a queue and visited marks the caller keeps (8 × cells + 1
// items and one byte per cell; other sizes give -1).
float reachDistance(const GridView& grid, uint32_t footprint, std::span<ReachScratch::Item> queue,
                    std::span<uint8_t> visited, std::span<float> memo, Tile target, Tile start);

} // namespace qm::core
