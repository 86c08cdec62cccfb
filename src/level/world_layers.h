// What the levels above the world model give every new World before its
// natives: the classic layer of its Runtime and the loader of its scenes
// over the level's provider.
#pragma once

#include "core/world_create.h"

namespace qm::level {

// The seam filled for World creation. Errors of its prepare: OutOfMemory.
WorldLayers worldLayers();

} // namespace qm::level
