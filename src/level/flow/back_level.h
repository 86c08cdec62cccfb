// Asking for the way back: the level a won battle returns to (the level
// object's "backlevel", else the level left last) and a scene's request to
// go back to the level left last, and the developer key's jump to it.
#pragma once

#include "core/creation/world_host.h"

namespace qm::level {

// Sets the running World's pending switch to its level object's "backlevel"
// text, else to the level left last; a battle's end tick count starts
// again. A "backlevel" that is no safe level name is not taken (warning
// "level::Load <name>: NotFound"). False without a World, a target, or
// memory for it.
bool backLevel(WorldHost& host);

// A scene's request to go back: the request is cleared and the level left
// last, when one is remembered, becomes the pending switch.
void takeReturnRequest(WorldHost& host);

// The developer's way back: the level the party left last becomes the
// running World's pending switch, whatever the level object asks for. False
// without a World, such a level, or memory for it.
bool switchToKeptLevel(WorldHost& host);

} // namespace qm::level
