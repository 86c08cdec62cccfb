#include "app/launcher_phase.h"

#include "loaders/game_path.h"
#include "platform/sdl/keyboard.h"

namespace qm {

namespace launcher {

bool isWanted(Io& io, const Options& options, size_t argumentCount, const Settings& settings, bool shiftHeld)
{
    if (options.launcherShot) return true;
    if (argumentCount > 0) return false;
    if (settings.launcher) return true;
    if (shiftHeld) return true;
    return !gamePath::isUsable(io, settings.gamePath.view());
}

} // namespace launcher

namespace app {
namespace {

// The launcher window is not built yet: a run that would show it goes on as
// if it had not been wanted.
Result<LauncherOutcome> openLauncher(const Options&, Settings&, const SettingsLocation&)
{
    return LauncherOutcome::NotShown;
}

} // namespace

Result<LauncherOutcome> runLauncherPhase(Io& io, const Options& options, size_t argumentCount, Settings& settings,
                                         const SettingsLocation& location)
{
    // Only a run without arguments can be sent to the launcher by Shift, so
    // only such a run asks the keyboard (which may mean asking the X server).
    const bool shift = argumentCount == 0 && !options.launcherShot && platform::shiftHeld();
    if (!launcher::isWanted(io, options, argumentCount, settings, shift)) return LauncherOutcome::NotShown;
    return openLauncher(options, settings, location);
}

} // namespace app

} // namespace qm
