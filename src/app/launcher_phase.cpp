#include "app/launcher_phase.h"

#include "app/game_path.h"

namespace qm {

namespace launcher {

bool isWanted(const Options& options, size_t argumentCount, const Settings& settings, bool shiftHeld)
{
    if (options.launcherShot) return true;
    if (argumentCount > 0) return false;
    if (settings.launcher) return true;
    if (shiftHeld) return true;
    return !paths::isUsableGamePath(settings.gamePath.view());
}

} // namespace launcher

namespace app {
namespace {

// Before the game's window exists there is no portable way to read the
// keyboard's modifier state here, so Shift counts as not held.
bool shiftHeldAtStart() { return false; }

// The launcher window is not built yet: a run that would show it goes on as
// if it had not been wanted.
Result<LauncherOutcome> openLauncher(const Options&, Settings&, const SettingsLocation&)
{
    return LauncherOutcome::NotShown;
}

} // namespace

Result<LauncherOutcome> runLauncherPhase(const Options& options, size_t argumentCount, Settings& settings,
                                         const SettingsLocation& location)
{
    if (!launcher::isWanted(options, argumentCount, settings, shiftHeldAtStart())) return LauncherOutcome::NotShown;
    return openLauncher(options, settings, location);
}

} // namespace app

} // namespace qm
