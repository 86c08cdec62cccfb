// The player's walk in battle: the path to a tile that arrives with the most
// walk budget left (of equal ones the first in neighbour order), and the
// walk along it.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qm {
struct World;
}

namespace qm::ui::play {

inline constexpr uint32_t kMaxWalkPath = 100;

using WalkTile = std::array<int32_t, 2>;  // column, row

struct WalkSearch {
    std::span<const uint8_t> walkBlocks;  // bit 0 blocks
    std::span<const uint16_t> occupancy;  // kNoFighter free
    uint32_t columns = 0;
    uint32_t rows = 0;
    WalkTile target{};
    std::vector<uint8_t> visited;  // columns × rows, all clear between calls
    std::array<WalkTile, kMaxWalkPath> path{};
    std::array<WalkTile, kMaxWalkPath> bestPath{};
    uint32_t bestLength = 0;
    float bestRemaining = -1.0f;
    // The exact cost left from each cell to the target (columns × rows, a
    // negative value unreachable); empty searches every branch.
    std::vector<float> remainingCost;
    float pruneFloor = 0.0f;  // set by the first step: the budget the cheapest path arrives with, less rounding
};

// A search over the battle's grid toward the target, nothing found yet.
WalkSearch makeWalkSearch(const BattleState& battle, WalkTile target);
// Fills `remainingCost` for a search from `start` with `budget`, so that
// branches off every cheapest path stop at once.
void prepareWalkSearch(WalkSearch& search, WalkTile start, float budget);
// One step of the depth-first search from `tile` with `budget` left; gives
// the best remaining budget so far.
float walkSearch(WalkSearch& search, uint32_t depth, WalkTile tile, float budget);
// Walks the fighter to the tile along the best path within its walk left;
// nothing when it cannot reach it.
Status battleWalkTo(BattleState& battle, World& world, uint16_t fighter, WalkTile tile);

} // namespace qm::ui::play
