// The node events of path links: an actor reaching a marked point of a link
// (a ladder's rung, a stair's step) tells the link's path object, which the
// level makes on first use: from its "path" block named like the link, or on
// a classic level from the class file "<link>.pth" it lists.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

namespace qm::level::nodeEvents {

// Takes the actor's pending node event and, when its link has a path
// object, runs the object's "NodeResponse" (track point, forward) and then
// raises Path.OnNode (track point, forward, actor), with the World's current
// node event set only meanwhile. A link without a block or listed class
// file drops the event; a class file that fails to build is warned about
// and the event dropped.
// Errors: OutOfMemory, or the first hook's (ScriptFault, ...).
Status raise(World& world, Object& actor);

} // namespace qm::level::nodeEvents
