/*
 * Decides whether the launcher window opens before the run, opens it if so, and turns its end into
 * an outcome for the start-up. The launcher works on the caller's settings by reference, so its
 * changes reach the rest of the run, but they are written out only when play was chosen.
 */
#include "app/startup/launcher_phase.h"

#include "loaders/store/game_path.h"
#include "launcher/window_run.h"
#include "platform/sdl/keyboard.h"

namespace qm {

namespace launcher {

bool isWanted(Io& io, const Options& options, size_t argumentCount, const Settings& settings, bool shiftHeld)
{
    // Tested before the argument count, because this option is itself an argument. With one other
    // argument the answer is false, even if the setting is on.
    if (options.launcherShot) return true;
    if (argumentCount > 0) return false;
    if (settings.launcher) return true;
    if (shiftHeld) return true;
    // The folder is examined last, only when nothing earlier has decided.
    return !gamePath::isUsable(io, settings.gamePath.view());
}

} // namespace launcher

namespace app {
namespace {

Result<LauncherOutcome> openLauncher(Io& io, const Options& options, Settings& settings,
                                     const SettingsLocation& location, const std::function<void(const launcher::Launcher&)>& beforeWait)
{
    launcher::RunRequest request;
    request.io = &io;
    if (location.folder) request.settingsFolder = location.folder->view();
    if (location.file) request.settingsFile = location.file->view();
    request.gamePath = options.gameDir;
    request.tab = options.launcherTab;
    request.picture = options.launcherShot;
    request.beforeWait = beforeWait;
    // An error from the launcher leaves here, before any settings are written.
    QM_TRY_ASSIGN(const launcher::Outcome outcome, launcher::run(request, settings));
    switch (outcome) {
    case launcher::Outcome::Closed: return LauncherOutcome::Closed;
    case launcher::Outcome::PictureWritten: return LauncherOutcome::PictureWritten;
    // Only this case leaves the switch and reaches the write below; the other two return without
    // saving.
    case launcher::Outcome::Play: break;
    }
    settings::write(settings, location);
    return LauncherOutcome::Play;
}

} // namespace

Result<LauncherOutcome> runLauncherPhase(Io& io, const Options& options, size_t argumentCount, Settings& settings,
                                         const SettingsLocation& location, const std::function<void(const launcher::Launcher&)>& beforeWait)
{
    // Only a run without arguments can be sent to the launcher by Shift, so
    // only such a run asks the keyboard (which may mean asking the X server).
    const bool shift = argumentCount == 0 && !options.launcherShot && platform::shiftHeld();
    if (!launcher::isWanted(io, options, argumentCount, settings, shift)) return LauncherOutcome::NotShown;
    return openLauncher(io, options, settings, location, beforeWait);
}

} // namespace app

} // namespace qm
