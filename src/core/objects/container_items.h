// What a container (a chest, a corpse, a shelf) offers the loot dialog: its
// relation variables "itm_1" to "itm_13", each a comma-separated list of
// object names, turned into the objects that exist and their amounts.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qm {
struct Object;
struct Runtime;
}

namespace qm::inventory {

inline constexpr int32_t kRelationCount = 13;

// The objects named by the container's "itm_<index>" (when it holds a text):
// the names between commas, trimmed of blanks, empty ones skipped, those that
// name no object left out, as are objects taken out (a "place" other than 0)
// or deleted; at most out.size(). Gives the count.
uint32_t relationItems(const Runtime& runtime, const Object& container, int32_t index, std::span<Object*> out);

// One relation with objects: them, and the summed amount (a stack's "count",
// 1 for anything else).
struct ContainerRow {
    std::array<Object*, kRelationCount> objects{};
    uint32_t count = 0;
    int64_t amount = 0;
};
using ContainerRows = std::array<ContainerRow, kRelationCount>;

// A row for each of the relations 1 to 13 that names at least one object, in
// order. Gives the row count.
uint32_t containerItems(const Runtime& runtime, const Object& container, ContainerRows& out);

} // namespace qm::inventory
