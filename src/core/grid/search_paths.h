// The battle AI's exhaustive walk: every path a fighter can take within its
// budget, each tile it reaches handed to a scorer with the path that led
// there. The scorer is the AI's; the grid walk is the grid's.
#pragma once

#include "core/grid/grid_view.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm::core {

// The eight neighbour steps of the path searches, clockwise from the
// north-west, each with its walking cost (a diagonal costs 1.5).
struct SearchStep {
    int32_t dx;
    int32_t dy;
    float cost;
};
inline constexpr std::array<SearchStep, 8> kSearchSteps{{{-1, -1, 1.5f},
                                                         {0, -1, 1.0f},
                                                         {1, -1, 1.5f},
                                                         {1, 0, 1.0f},
                                                         {1, 1, 1.5f},
                                                         {0, 1, 1.0f},
                                                         {-1, 1, 1.5f},
                                                         {-1, 0, 1.0f}}};


inline constexpr uint32_t kSearchPathCapacity = 32;  // the start tile and 31 steps

struct SearchPlan;

// Scores a tile the search reached at `depth`; plan.path[0..depth] is the
// path there. While it runs the mover's square is marked at the tile.
class TileScorer {
public:
    virtual ~TileScorer() = default;
    virtual Status scoreTile(const SearchPlan& plan, uint32_t depth, Tile tile) = 0;
};

struct SearchPlan {
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::span<const uint8_t> walkBlocks;  // columns × rows cells
    std::span<uint16_t> occupancy;        // marked and freed while the search runs
    uint32_t footprint = 1;
    uint16_t mover = kFreeCell;
    bool mayMove = true;
    std::array<Tile, kSearchPathCapacity> path{};
    TileScorer* scorer = nullptr;
};

// From `tile` at `depth` with `budget` left: stops when the budget is below
// 0 (or NaN), the depth above 31 or the tile off the grid; else writes the
// tile into the path, marks the mover's square there, scores it and frees the
// square (0xFFFF); then, when the plan may move, goes on to each neighbour
// (clockwise from the north-west, straight steps 1, diagonal 1.5) where the
// square fits. There is no visited set: every path is explored, so the cost
// grows fast with the budget. When the search is over the occupancy map
// holds what it held before, the mover's own cells too. The first error of
// the scorer ends the search and is returned; errors: OutOfMemory. A plan
// whose maps do not hold columns × rows cells searches nothing.
Status searchPaths(SearchPlan& plan, uint32_t depth, Tile tile, float budget);

} // namespace qm::core
