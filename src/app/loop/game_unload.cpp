/*
 * Unloads the level before resetting the transition and HUD state tied to it; each pointer may be
 * null.
 */
#include "app/loop/game_unload.h"

#include "ui/state/interface_runtime.h"

namespace qm::app {

void unloadGame(App& app)
{
    if (app.play.level != nullptr) app.play.level->unloadGame();
    app.play.transition = LevelTransition{};
    if (app.ui.hudRuntime != nullptr) ui::resetAfterUnload(*app.ui.hudRuntime);
}

} // namespace qm::app
