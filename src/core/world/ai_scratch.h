// Scratch space the battle AI keeps per level between its decisions: the
// tiles it scored and the fighter it last planned for. The AI fills it.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace qm {

struct AiScratch {
    explicit AiScratch(std::pmr::memory_resource& allocator) : scores(&allocator) {}

    std::pmr::vector<float> scores;  // one per grid cell
    int32_t plannedFighter = -1;
};

} // namespace qm
