// Where an object stands on the level picture for the sounds it makes and
// the pointer tests of the screens: the projected world position of actors
// and of items and weapons lying visible in the world, the "pos_x"/"pos_y"
// of animations; other objects have no anchor.
#pragma once

#include "core/camera/projection.h"

#include <optional>

namespace qm {
struct Object;
struct World;
}

namespace qm::camera {

// Actors always; items and weapons while enabled, not hidden, in the world
// ("place" 0) and with a "mesh" text; animations (host kinds 1 and 2) at
// their "pos_x" and "pos_y". None for any other object or one without host.
std::optional<PicturePoint> objectAnchor(const World& world, const Object& object);

} // namespace qm::camera
