// What the levels above the world model give every new World before its
// natives: the classic layer of its Runtime and the loader of its scenes
// over the level's provider.
#pragma once

#include "core/world_create.h"

namespace qm::classic {
class SharedFiles;
}

namespace qm::level {

// The seam filled for World creation. With `sharedFiles`, the Worlds take
// the class script files parsed there when their texts are the same; the
// store outlives them. Errors of its prepare: OutOfMemory.
WorldLayers worldLayers(classic::SharedFiles* sharedFiles = nullptr);

} // namespace qm::level
