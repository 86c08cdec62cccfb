// The end of a morph: once an actor's morph fade has run out, it becomes
// the archetype its morph record names (a fighter data block, else a classic
// class), runs its "init" and OnCreate again, takes the record's mesh and
// animation, and keeps its "hp" when the record asks for it.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

namespace qm::level::morph {

// Clears the morph-done flag and, when a morph record is present, takes it
// and turns the actor into its archetype. An archetype that cannot be
// resolved leaves the actor as it was, with the warning "morph <name>: no
// such archetype" or "morph <name>: <error name>". Errors: OutOfMemory, a
// script call's, the block application's, or the battle's AI selection.
Status finish(World& world, Object& actor);

} // namespace qm::level::morph
