// The level's named area polygons as the object update, the input and the
// natives ask about them: is a point inside, which area has this name.
#pragma once

#include "core/camera/named_list.h"
#include "loaders/levels/areas_file.h"
#include "platform/text.h"


namespace qm {

namespace geom {

// Whether the point lies inside the polygon, tested on whole numbers (every
// coordinate truncated toward zero; 0 from a magnitude of 2^63 on) by the
// even-odd rule. The edges of the bounding box count as inside the box; a
// ray through a vertex where the polygon only touches it does not count.
// The polygon's side of the conversions is done once, in its outline
// (`levelFiles::areaOutline`, kept with each area as it is read).
bool pointInPolygon(float x, float y, const AreaOutline& outline);

} // namespace geom

} // namespace qm
