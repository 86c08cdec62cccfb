// The key under which rule rows are matched to one object: its class base
// name and its own name (both empty while the engine's own rules are off) and
// its classic id. Callers build it; the names are borrowed, never owned.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::rules {

struct RowKey {
    std::string_view className;
    std::string_view ownName;
    uint32_t classicId = 0;
};

} // namespace qm::rules
