/*
 * Takes the process from its arguments to the end of the game: options, settings, the launcher
 * phase, then the game itself. The launcher phase may end the run or let it go on with a game
 * folder from the command line or the settings. The log level travels in the result beside the
 * status, so it is known even when a later step fails.
 */
#include "app/startup/run.h"

#include "app/startup/game.h"
#include "app/startup/launcher_phase.h"
#include "app/config/options.h"
#include "app/config/settings.h"
#include "app/config/shell_log.h"
#include "loaders/store/io.h"

namespace qm::app {
namespace {

Status runAfterOptions(Io& io, const Options& options, size_t argumentCount, const RunHooks& hooks,
                       RunResult& result)
{
    SettingsRead read = settings::read(io);
    Settings& settings = read.settings;
    // Stored before the launcher phase, whose error would return from here at once.
    result.logSetting = settings.log;

    QM_TRY_ASSIGN(const LauncherOutcome outcome, runLauncherPhase(io, options, argumentCount, settings, read.location,
                                                                 hooks.launcherBeforeWait));
    if (outcome == LauncherOutcome::Closed || outcome == LauncherOutcome::PictureWritten) return success();
    // Taken again, in case the launcher phase changed the settings it was given.
    result.logSetting = settings.log;
    if (outcome == LauncherOutcome::NotShown)
        settings::rememberGameFolder(io, settings, read.location, options.gameDir, options.play);

    // A folder on the command line wins over the saved one. The view points into options or
    // settings, which both outlive runGame.
    const std::string_view gamePath = options.gameDir.empty() ? settings.gamePath.view() : options.gameDir;
    if (gamePath.empty()) {
        config::logUsage();
        std::optional<std::string_view> file;
        if (read.location.file) file = read.location.file->view();
        config::logGameDirNotSet(file);
        return Error::Usage;
    }
    return runGame(Startup{io, options, settings, read.location, gamePath, argumentCount, nullptr, &hooks.phaseDone});
}

} // namespace

RunResult run(std::span<const char* const> args, const RunHooks& hooks)
{
    RunResult result;
    const Result<Options> options = Options::parse(args);
    if (!options) {
        result.status = options.error();
        return result;
    }
    // The program path is not counted; an empty span gives 0, where 0 - 1 would wrap to the
    // largest size_t.
    const size_t argumentCount = args.empty() ? 0 : args.size() - 1;
    // The one place the process's own file system is chosen; everything below
    // reads game and user files through it.
    result.status = runAfterOptions(systemIo(), *options, argumentCount, hooks, result);
    return result;
}

} // namespace qm::app
