// Lookups by name in the level's small named lists (areas, scene points):
// the first entry whose name equals the one asked for, ignoring ASCII case.
#pragma once

#include "loaders/levels/areas_file.h"
#include "loaders/texts/scriptlet.h"
#include "platform/text.h"

#include <span>
#include <string_view>

namespace qm::list {

// None when no entry has the name. An empty name finds the first entry with
// an empty name.
template <class Entry>
const Entry* findNamed(std::span<const Entry> entries, std::string_view name)
{
    for (const Entry& entry : entries)
        if (text::equalsIgnoreCase(entry.name, name)) return &entry;
    return nullptr;
}

inline const LevelArea* findNamed40(std::span<const LevelArea> areas, std::string_view name)
{
    return findNamed(areas, name);
}

inline const ScriptletPoint* findNamed32(std::span<const ScriptletPoint> points, std::string_view name)
{
    return findNamed(points, name);
}

} // namespace qm::list
