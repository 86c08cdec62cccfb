// The number a name gives: FNV-1a 32 over its bytes with A-Z lowered, the
// one hash behind synthetic classic ids and engine battle class numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::core {

constexpr uint32_t nameHash(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

} // namespace qm::core
