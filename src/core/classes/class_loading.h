// Class sources loaded into a World by name, and the load problems of
// classes that could not be made: one warning line each and a count per key.
#pragma once

#include "core/classes/load_problems.h"
#include "platform/result.h"

#include <string_view>

namespace qm {
struct World;
}

namespace qm::world {

// Reads the named entry through the World's provider and keeps its text
// among the generated sources, replacing one of that name: true when found.
// A name the safe-path check refuses is warned about as NotFound and
// counted, and the provider is not asked. Errors: the provider's,
// OutOfMemory.
Result<bool> loadClass(World& world, std::string_view name);

// "class <name>: <error name>" as a warning and one load problem "class
// <name>"; OutOfMemory comes back at once with neither.
Status warnClass(World& world, std::string_view name, Error error);

// The safe-path gate of class names from saves, records and scripts: true
// when the name may reach a provider; a refused one has been warned about
// and counted. Errors: OutOfMemory.
Result<bool> admitClassName(World& world, std::string_view name);

} // namespace qm::world
