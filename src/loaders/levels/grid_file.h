// The classic battle grid file ("grid.cm"): the grid's placement in the scene,
// its cell size and count, a map of blocked cells and optional height entries.
#pragma once

#include "platform/result.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr uint32_t kMaxGridSide = 255;

struct LevelGrid {
    std::vector<uint8_t> cells;                   // width × height, row-major: 0 free, 1 blocked
    std::vector<std::array<int32_t, 3>> heights;  // file order, not interpreted here
    float centerX = 0, centerY = 0, centerZ = 0;
    float rotation = 0;  // radians
    float xSize = 0, ySize = 0;  // one cell along the grid's two axes
    uint32_t width = 0, height = 0;  // at most 255 each
};

namespace levelFiles {

// BadSyntax for any rule broken: a missing or misnamed field, a side of 256
// or more, a row of the wrong length or with a byte other than '.' and 'O', a
// height value that is no number or 2^31 or more in magnitude.
Result<LevelGrid> parseGrid(std::string_view text);

} // namespace levelFiles
} // namespace qm
