// The look of an actor block: found through its "look" item, its archetype
// chain or its same_as target, and written into the actor part of the
// object's host: walk speeds, idles per stance, animation slots, the
// reference text and the animations that do not play in place.
#pragma once

#include "core/catalogue/module_list.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>

namespace qm {
struct Object;
struct World;
}

namespace qm::classes {

// The look block of the block, or none. Callers pass depth 0. Errors:
// ArchetypeCycle, NoArchetype.
Result<std::optional<core::BlockRef>> applyLook(World& world, const core::BlockRef& ref, uint32_t depth);

// Writes the look's values into the object (a script fault is a warning)
// and, for an actor host, its tables. Errors: OutOfMemory.
Error applyActor(World& world, Object& object, const core::BlockRef& look);

} // namespace qm::classes
