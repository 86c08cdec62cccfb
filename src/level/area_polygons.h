// The level's named area polygons as the object update, the input and the
// natives ask about them: is a point inside, which area has this name.
#pragma once

#include "loaders/areas_file.h"
#include "platform/text.h"

#include <span>
#include <string_view>

namespace qm {

namespace geom {

// Whether the point lies inside the polygon, tested on whole numbers (every
// coordinate truncated toward zero; 0 from a magnitude of 2^63 on) by the
// even-odd rule. The edges of the bounding box count as inside the box; a
// ray through a vertex where the polygon only touches it does not count.
bool pointInPolygon(float x, float y, std::span<const levelText::Vec3> points);

} // namespace geom

namespace list {

// The first entry whose name equals `name` ignoring ASCII case; none when
// no entry has it. An empty name finds the first entry with an empty name.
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

} // namespace list
} // namespace qm
