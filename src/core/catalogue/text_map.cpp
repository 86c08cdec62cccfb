/*
 * Looks up texts by id, with a null map treated like an empty one.
 */
#include "core/catalogue/text_map.h"

namespace qm::core::textMap {

TextSlice get(const TextMap* map, uint32_t id)
{
    if (map == nullptr || map->empty()) return {};
    const TextSlice* slice = map->find(id);
    return slice ? *slice : TextSlice{};
}

std::string_view getOr(const TextMap* map, uint32_t id, std::string_view fallback)
{
    const TextSlice slice = get(map, id);
    // A stored text of length zero with non-null data is returned, not the fallback.
    return slice.data ? slice.view() : fallback;
}

} // namespace qm::core::textMap
