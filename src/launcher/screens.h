// The launcher's two screens, declared anew every frame: home (PLAY, the
// game choice and the game folder's status) and settings (three tabs of
// setting rows that edit the launcher's settings copy).
#pragma once

#include "launcher/widgets.h"

namespace qm::launcher {

void declareHome(Widgets& widgets);
void declareSettings(Widgets& widgets);

// Whether PLAY may start the game now.
bool playAvailable(const Launcher& launcher);

} // namespace qm::launcher
