#include "app/game.h"

namespace qm::app {

// The game folder, the window, the data and the frame loop are not built yet:
// a run that gets this far ends with success.
Status runGame(const Startup&) { return success(); }

} // namespace qm::app
