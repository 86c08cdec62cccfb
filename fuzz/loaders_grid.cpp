// The battle grid reader on arbitrary text: a grid it accepts has one 0 or 1
// per cell and sides of at most 255.
#include "loaders/levels/grid_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto grid = qm::levelFiles::parseGrid(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!grid) return 0;
    if (grid->width > qm::kMaxGridSide || grid->height > qm::kMaxGridSide) std::abort();
    if (grid->cells.size() != size_t{grid->width} * grid->height) std::abort();
    for (const uint8_t cell : grid->cells)
        if (cell > 1) std::abort();
    return 0;
}
