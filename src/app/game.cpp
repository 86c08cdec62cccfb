#include "app/game.h"

#include "app/windowed_run.h"
#include "platform/files.h"

namespace qm::app {

// The classic game folder must hold its "dat" folder before a window opens;
// projects and packages join here with the project phase.
Status runGame(const Startup& startup)
{
    QM_TRY_ASSIGN(const files::Dir content, files::Dir::open(nullptr, startup.gamePath));
    QM_TRY(files::Dir::open(&content, "dat"));
    return runWindowed(startup);
}

} // namespace qm::app
