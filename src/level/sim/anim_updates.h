// The sprite animations of anim and active-anim objects: frames advanced by
// their "frames_per_second" in thirtieths of a frame, an active anim's
// playback state and its scripted move from a scene.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

namespace qm::level::animUpdates {

// An anim loops its sprite for ever. Errors: OutOfMemory, from the frame count.
Status stepAnim(World& world, Object& anim);

// The scripted move first, then the playback by "state": 0 rests on frame 0,
// 1 plays forward (to the last frame and state 2, or back to frame 0 and
// state 0 with "one_shot"), 2 rests on the last frame, 3 plays backwards to
// frame 0 and state 0. Errors: OutOfMemory, from the frame count.
Status stepActiveAnim(World& world, Object& anim);

} // namespace qm::level::animUpdates
