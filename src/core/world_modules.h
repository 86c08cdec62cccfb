// Putting parsed project modules into a World's Runtime: a checker of its
// own, each module registered, then all of them checked against the
// engine's natives and, under the engine's own rules, its class schema. A
// module that fails is dropped with its warning, as at World creation.
#pragma once

#include "platform/error.h"

#include <span>

namespace qm {
struct Module;
struct World;
}

namespace qm::world {

// The modules must outlive the World. Errors: OutOfMemory.
Error checkModules(World& world, std::span<Module* const> modules);

} // namespace qm::world
