// The run from the window on: the output set-up, the App, the first entry,
// the chosen mode (a headless capture or the frame loop), the frame-time
// report and the sound dump, and the one shutdown.
#pragma once

#include "app/startup/game.h"
#include "platform/result.h"

namespace qm::shell {

// "--frames needs a level: pass an archive and --level"
void logFramesWithoutLevel();

} // namespace qm::shell

namespace qm::app {

Status runWindowed(const Startup& startup);

} // namespace qm::app
