// The walk map reader on arbitrary bytes: a map it accepts has exactly its
// cells, and its cells fill the file.
#include "loaders/levels/walk_map.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto map = qm::levelFiles::readWalkMap(std::span(data, size));
    if (!map) return 0;
    if (map->cells.size() != uint64_t{map->width} * map->height) std::abort();
    if (8 + 3 * map->cells.size() != size) std::abort();
    return 0;
}
