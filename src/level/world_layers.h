// What the levels above the world model give every new World before its
// natives: the classic layer of its Runtime and the loader of its scenes
// over the level's provider, and the renderer's attack zones among its services.
#pragma once

#include "core/world_create.h"
#include "core/world_services.h"

namespace qm::level {

// The seam filled for World creation. Errors of its prepare: OutOfMemory.
// With `attackZones` (borrowed; it outlives the Worlds) every World answers
// the weapon-class rows of its objects through it.
WorldLayers worldLayers(const AttackZoneRows* attackZones = nullptr);

} // namespace qm::level
