// The per-tick updates of the level's objects and the hero's walk-to
// interaction. Stand-ins until the object updates and the items and areas
// are in: they change nothing and succeed.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

namespace qm::level {

Status updateObjects(World& world);

} // namespace qm::level
