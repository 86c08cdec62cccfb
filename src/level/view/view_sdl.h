// The level view's one rule for a failed renderer call: SDL's text goes to
// the log as "SDL: ..." and the drawing stops with Sdl.
#pragma once

#include "platform/result.h"

namespace qm::view {

// The status unchanged; a failed SDL call is logged on the way through.
Status sdlChecked(Status status);

} // namespace qm::view
