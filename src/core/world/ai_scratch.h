// Scratch space the battle AI keeps between its plans: seven arrays sized by
// the grid's cell count, reallocated only when that count changes and given
// back when the battle ends. The AI fills and frees them.
#pragma once

#include "core/grid/reach_distance.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

namespace qm {

struct Object;

// The best strike from one tile, worked out once per plan.
struct TileAttack {
    Object* weapon = nullptr;  // none: no strike from here
    int32_t score = 0;
    std::array<int32_t, 2> aim{};  // column, row
    uint8_t zone = 0;
    uint8_t percent = 0;
    uint8_t done = 0;
};

// Distance layers of the float array: one per opponent, then the guard
// tile, the decoys and the near field.
inline constexpr size_t kAiOpponentLayers = 32;
inline constexpr size_t kAiGuardLayer = 32;
inline constexpr size_t kAiDecoyLayer = 33;  // four of them
inline constexpr size_t kAiNearLayer = 37;
inline constexpr size_t kAiFloatLayers = 38;

struct AiScratch {
    explicit AiScratch(std::pmr::memory_resource& allocator)
        : threatSum(&allocator), floatLayers(&allocator), visited(&allocator), reachQueue(&allocator),
          opponentThreat(&allocator), opponentWalk(&allocator), tileAttacks(&allocator)
    {
    }

    size_t cells = 0;  // the cell count the arrays are sized for; 0 while they are empty
    std::pmr::vector<int16_t> threatSum;                  // cells
    std::pmr::vector<float> floatLayers;                  // kAiFloatLayers × cells
    std::pmr::vector<uint8_t> visited;                    // cells
    std::pmr::vector<core::ReachScratch::Item> reachQueue;  // 8 × cells + 1
    std::pmr::vector<uint8_t> opponentThreat;             // cells
    std::pmr::vector<float> opponentWalk;                 // cells
    std::pmr::vector<TileAttack> tileAttacks;             // cells
};

} // namespace qm
