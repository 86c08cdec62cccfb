// The application's half of a level switch: the World host moves the party
// (world::changeLevel), then the play state left is kept by its level name
// or (a battle level) freed, the target level is entered, the calls held for
// the switch run again there, a battle left raises the after-battle events,
// and a scene held for the switch goes on.
#pragma once

#include "core/creation/world_host.h"
#include "level/play/level_enter.h"
#include "platform/result.h"

#include <string_view>

namespace qm::level {

// Switches the level in play (the entry's slot) to `name`, with the info
// line "level -> <name> (tick <n>)". Errors: NoLevel with nothing in play,
// the level change's, the entry's, and the first of the held calls, the
// after-battle events and the resumed scene (the new level is in play then).
//
// A failure leaves no play state with a World that is not the host's:
// before the World left is let go it stays in play; after, it comes back
// from the kept Worlds with its play state and its scroll; when it is gone
// (a battle level) nothing is in play and no World is current.
Status switchTo(WorldHost& host, EnterContext& enter, std::string_view name);

} // namespace qm::level
