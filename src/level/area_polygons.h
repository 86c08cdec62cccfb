// The level's named area polygons as the object update, the input and the
// natives ask about them: is a point inside, which area has this name.
#pragma once

#include "core/named_list.h"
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

} // namespace qm
