// The classic walk maps ("walk.wm", "walk2.wm2"): a grid of 8 × 8-unit floor
// cells, each a flag byte (bit 0: walkable) and a signed floor height.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

struct WalkCell {
    int16_t height = 0;
    uint8_t flags = 0;  // bit 0 walkable; the other bits carried as they are
};

struct WalkMap {
    std::vector<WalkCell> cells;  // width × height, row-major
    uint32_t width = 0;
    uint32_t height = 0;
};

namespace levelFiles {

// Two u32 (width, height), then three bytes per cell. A file of any length but
// exactly 8 + 3 × width × height bytes is Truncated.
Result<WalkMap> readWalkMap(std::span<const uint8_t> bytes);

} // namespace levelFiles
} // namespace qm
