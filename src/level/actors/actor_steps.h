// What an actor does in one tick of the object update: its model, the
// battle's freeze, the animation state and walk, the sound events of its
// animation, a follow-point link, the return from the walk animation, the
// end of a morph, a pending fade sound, path node events and the action queue.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

namespace qm {
struct CachedModel;
}

namespace qm::level::actorSteps {

// The actor's steps in order. Errors: the first of the walk, a script call,
// the morph or the action queue (OutOfMemory, ScriptFault, or a code they
// pass up).
Status update(World& world, Object& actor);

// Set while a battle runs and the actor is a fighter frozen at least once
// and not removed; cleared otherwise.
bool frozenInBattle(const World& world, const Object& actor);

// Serves the sound events of the frames the actor's animation passed since
// the last tick, each frame once (also across a wrap of a looping
// animation), one event drawn from `crt_rand::global` per frame with
// events. Errors: OutOfMemory.
Status serveSoundEvents(World& world, Object& actor, const CachedModel& model);

} // namespace qm::level::actorSteps
