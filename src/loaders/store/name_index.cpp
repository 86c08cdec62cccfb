#include "loaders/store/name_index.h"

#include "platform/text.h"

#include <bit>

namespace qm {

uint64_t NameIndex::hashName(std::string_view name)
{
    // FNV-1a over the lower-cased bytes, then a final mix so that the low bits
    // used for the slot depend on every byte.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<uint8_t>(text::asciiLower(c));
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

bool NameIndex::equalsName(std::string_view a, std::string_view b) { return text::equalsIgnoreCase(a, b); }

void NameIndex::reset(uint32_t count)
{
    slots_.clear();
    if (count == 0) {
        mask_ = 0;
        return;
    }
    // At most half full, so every probe sequence meets an empty slot.
    const size_t capacity = std::bit_ceil(static_cast<size_t>(count) * 2);
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
}

} // namespace qm
