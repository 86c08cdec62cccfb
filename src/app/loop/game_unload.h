// The end of the running game with the application kept: the level in play,
// its World, the kept levels and the world host's caches, the level
// transition, and the HUD's experience window and counters. The video, the
// console, the viewer and the App's textures live on.
#pragma once

#include "app/loop/app.h"

namespace qm::app {

// Twice in a row is harmless: the second call finds nothing to free.
void unloadGame(App& app);

} // namespace qm::app
