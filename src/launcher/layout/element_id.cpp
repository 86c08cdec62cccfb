#include "launcher/layout/element.h"

namespace qm::launcher::layout {

namespace {

// FNV-1a, then a final mix so that close names spread; 0 stays free for "no id".
uint32_t hashName(std::string_view name, uint32_t seed)
{
    uint32_t hash = 2166136261u ^ seed;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    hash ^= hash >> 15;
    hash *= 0x2c1b3c6du;
    hash ^= hash >> 12;
    return hash == 0 ? 1 : hash;
}

} // namespace

ElementId makeId(std::string_view name) { return {hashName(name, 0), 0, name}; }

ElementId makeId(std::string_view name, uint32_t index)
{
    const uint32_t base = hashName(name, 0);
    uint32_t hash = (base ^ (index + 1) * 0x9e3779b9u) * 0x85ebca6bu;
    hash ^= hash >> 13;
    return {hash == 0 ? 1 : hash, index, name};
}

} // namespace qm::launcher::layout
