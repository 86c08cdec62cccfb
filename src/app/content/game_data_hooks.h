// How the run's worlds reach the game's data: the classic provider's
// builder, with a loaded project's builder in front of it, and the level
// switch's test whether a level names one of the project's battles.
#pragma once

#include "app/content/game_folder.h"
#include "classic/data/classic_data.h"
#include "classic/data/project_data.h"
#include "core/catalogue/module_list.h"
#include "loaders/store/io.h"
#include "rules/lookups/rules_state.h"

#include <memory>
#include <string_view>

namespace qm::app {

struct GameDataHooks {
    std::unique_ptr<classic::ProjectDataBuilder> project;  // none for the classic game
    std::unique_ptr<classic::ClassicDataBuilder> builder;  // what world creation calls
    const core::ModuleList* battleModules = nullptr;       // a project's: the battle test asks them

    // Whether the level names a battle of the loaded project; never for the classic game.
    bool isBattle(std::string_view level) const;
};

// Made once the override folders are open; borrows the folders, the modules
// and the rules (which count the classic providers made under the project's
// rules) for the run. Errors: OutOfMemory.
Result<GameDataHooks> makeGameDataHooks(Io& io, const ContentFolders& folders, const core::ModuleList& modules,
                                        rules::RulesState& rules);

} // namespace qm::app
