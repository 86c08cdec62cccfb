#include "app/startup/game.h"

#include "app/content/archive_list.h"
#include "app/content/start_option.h"
#include "app/startup/windowed_run.h"
#include "loaders/store/io.h"

namespace qm::app {

// The game folder, the start option and the archive list come before any
// window, so that a folder the viewer cannot use ends the run at once.
Status runGame(const Startup& startup)
{
    std::optional<std::string_view> settingsFolder;
    if (startup.location.folder) settingsFolder = startup.location.folder->view();
    GameContent content;
    core::ProjectGameEnvLoader loader(content.env, content.rules);
    QM_TRY_ASSIGN(content.folders,
                  openGameFolder(GameFolderRequest{startup.io, content.rules, startup.gamePath,
                                                   startup.settings.package.view(), settingsFolder,
                                                   startup.argumentCount == 0, &loader}));
    // The classic game starts no battle from a project's locations.
    if (content.folders.project == nullptr) content.env.starts.clear();
    markPhase(startup.phaseDone, StartupPhase::GameFolder);

    Options options = startup.options;
    std::optional<StartPlan> plan;
    if (options.start) {
        QM_TRY_ASSIGN(plan, parseStartOption(*options.start, firstBattle(content.env.modules)));
        applyStartPlan(options, *plan);
        content.startArea = plan->area;
    }
    QM_TRY_ASSIGN(content.archives, buildArchiveList(startup.io, content.folders.dat.handle()));
    openOverrideFolders(startup.io, content.folders, settingsFolder);
    QM_TRY_ASSIGN(content.gameData, makeGameDataHooks(startup.io, content.folders, content.env.modules, content.rules));
    markPhase(startup.phaseDone, StartupPhase::StartOption);
    return runWindowed(Startup{startup.io, options, startup.settings, startup.location, startup.gamePath,
                               startup.argumentCount, &content, startup.phaseDone});
}

} // namespace qm::app
