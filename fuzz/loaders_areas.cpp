// The areas file reader on arbitrary text: every area it accepts has points,
// each with its whole-number twin.
#include "loaders/levels/areas_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto areas = qm::levelFiles::parseAreas(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!areas) return 0;
    for (const qm::LevelArea& area : *areas)
        if (area.points.empty() || area.outline.points.size() != area.points.size()) std::abort();
    return 0;
}
