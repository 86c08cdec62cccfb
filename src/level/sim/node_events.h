// The node events of path links: an actor reaching a marked point of a link
// (a ladder's rung, a stair's step) tells the link's path object, which the
// level makes from the link's class file on first use.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

namespace qm::level::nodeEvents {

// Takes the actor's pending node event and, when its link has a path
// object, runs the object's "NodeResponse" (track point, forward) and then
// raises Path.OnNode (track point, forward, actor), with the World's current
// node event set only meanwhile. A link whose class file is missing drops
// the event; one that fails to build is warned about once and dropped.
// Errors: OutOfMemory, or the first hook's (ScriptFault, ...).
Status raise(World& world, Object& actor);

} // namespace qm::level::nodeEvents
