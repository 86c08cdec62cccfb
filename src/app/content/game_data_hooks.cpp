/*
 * Sets up the builders that supply game data: a project builder only when a project is loaded, and
 * a classic builder in either case. The project builder must be made first, because the classic
 * one is given a pointer to it.
 */
#include "app/content/game_data_hooks.h"

namespace qm::app {

bool GameDataHooks::isBattle(std::string_view level) const
{
    // Without a project the list pointer stays null and every level answers false. The list is not
    // owned, so it must outlive the hooks.
    return battleModules != nullptr && project::isBattle(*battleModules, level);
}

Result<GameDataHooks> makeGameDataHooks(Io& io, const ContentFolders& folders, const core::ModuleList& modules,
                                        rules::RulesState& rules)
{
    return catchOutOfMemory([&]() -> Result<GameDataHooks> {
        GameDataHooks hooks;
        const DirHandle dat = folders.dat.handle();
        if (const ProjectContent* project = folders.project.get()) {
            hooks.project = std::make_unique<classic::ProjectDataBuilder>(classic::ProjectDataSources{
                io, modules, dat, project->package ? &*project->package : nullptr, handleOf(project->assetsFolder),
                handleOf(project->srcFolder)});
            hooks.battleModules = &modules;
        }
        const classic::ModsFolders mods{handleOf(folders.modsGame), handleOf(folders.modsUser)};
        hooks.builder = std::make_unique<classic::ClassicDataBuilder>(
            classic::ClassicDataSources{io, dat, folders.classicData.quirks, mods, &rules}, hooks.project.get());
        return hooks;
    });
}

} // namespace qm::app
