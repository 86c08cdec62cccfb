// The actor's action queue: what it was asked to do, worked off in order one
// tick at a time, so an animation plays to its end, a walk completes or a
// wait runs out before the next action starts.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

#include <cstdint>
#include <string_view>

namespace qm::level::actionQueue {

// Runs the actor's queue for this tick. Errors: OutOfMemory, or one a script
// call or the walk planning passes up (after the drained check).
Status runActorActions(World& world, Object& actor);

// Puts the actor on point `start` of the named area outline and lets it walk
// the points after it as a track. Errors: OutOfMemory.
Status walkOnSceneryTrack(World& world, Object& actor, std::string_view track, int32_t start, float height);

} // namespace qm::level::actionQueue
