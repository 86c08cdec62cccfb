// The enter and leave events of areas: which party members stand inside
// each listening area's polygon, tested once a tick after the object loop.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

namespace qm::level::areaEvents {

// Whether the area has an OnEnter or OnLeave handler.
bool listens(const Object& area);

// For every enabled listening area: the party members inside its polygon
// (an unplaced or disabled member is outside; an area without a polygon
// has nobody inside), then Area.OnLeave for each member that left and
// Area.OnEnter for each that came in, in party order. Errors: the first
// handler's.
Status raise(World& world);

} // namespace qm::level::areaEvents
