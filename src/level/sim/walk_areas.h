// Opening and closing parts of a level for walking: the walk-map cells whose
// centres lie inside a named area, on the level's or the battle's walk map,
// with heights found for cells opened for the first time and the change
// recorded for the level's snapshot; and the floor change of the actors
// standing inside a named path.
#pragma once

#include "core/world/scene_services.h"
#include "platform/result.h"

#include <cstdint>
#include <string_view>

namespace qm {
struct World;
}

namespace qm::level {

// Grid 1 is the battle walk map, any other the level walk map (recorded as
// given). No map, no polygons or no polygon of that name (ASCII case
// ignored; an empty name finds the first unnamed one): nothing changes and
// nothing is recorded. A cell opened that never was walkable (height 0)
// takes the most frequent height of its walkable neighbours that were not
// opened now, unless one of them is 0 or there are none. The change list
// keeps one entry per area and grid. Errors: OutOfMemory (the cells are
// changed, the change may not be recorded).
Status setAreaWalkable(World& world, std::string_view area, bool allowed, int32_t grid);

// Every placed hero or hero-class actor whose projected point lies inside the
// level path `path` (its points' x and y as a closed polygon; ASCII case
// ignored, an empty name finds the first unnamed path) stands on the battle
// walk map when `floor` is 1, else on the level walk map. Nothing without
// such a path. Errors: OutOfMemory.
Status testFloorChange(World& world, std::string_view path, int32_t floor);

// The World's walk-area service over the two calls above.
WalkAreaService& walkAreaService();

} // namespace qm::level
