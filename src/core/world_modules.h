// The project's script modules of a new World, under the engine's own rules:
// each source parsed into the World's Runtime, level and battle pieces
// folded, the modules registered (the foundation first) and checked against
// the engine's natives and class schema, and the game object made from the
// components declared for the host "game". A module that fails is left out
// with its warning; only running out of memory stops the World.
#pragma once

#include "platform/result.h"

namespace qm {
struct World;
}

namespace qm::world {

// Parses, folds, registers and checks the rules' sources; no module that
// parses leaves the Runtime without a checker. Errors: OutOfMemory.
Status loadModules(World& world);

// The object "game" with every component whose host list names "game"; it
// becomes the World's game object only when one was attached. A component
// failing with a script fault is warned about and passed over. Errors:
// OutOfMemory and the other errors of attaching.
Status makeGameObject(World& world);

} // namespace qm::world
