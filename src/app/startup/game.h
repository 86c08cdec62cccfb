// The phases of the run after the game folder is known: the project, the
// window, the data, the first entry and the chosen mode.
#pragma once

#include "app/content/game_data_hooks.h"
#include "app/content/game_folder.h"
#include "app/startup/startup_phase.h"
#include "app/config/options.h"
#include "app/config/settings.h"
#include "classic/data/classic_texts.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/game_env_loader.h"
#include "loaders/store/io.h"
#include "platform/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::app {

// What the game folder, the start option and the archive list leave for
// the run from the window on.
struct GameContent {
    // The rules in force for the whole run: the classic ones, or a project's
    // once they are published.
    rules::RulesState rules;
    // A project's parsed modules, folded blocks and battle starts.
    core::GameEnv env;
    ContentFolders folders;
    std::vector<std::string> archives; // relative to the "dat" folder, sorted
    std::optional<std::string> startArea;
    // For the world creation: the game data builders and the battle test.
    GameDataHooks gameData;
    // The entity table and texts the rules read: a project's catalogue, or
    // the classic game's scan and string table (whose bytes it borrows).
    std::optional<classic::ClassicTexts> classicTexts;
    core::Catalogue catalogue;
};

// What the first steps of the run hand to the rest of it.
struct Startup {
    Io& io;
    const Options& options;
    const Settings& settings;
    const SettingsLocation& location;
    std::string_view gamePath;  // never empty
    size_t argumentCount;       // 0: started without arguments
    GameContent* content = nullptr; // none: no game data was opened
    const PhaseObserver* phaseDone = nullptr; // none: nobody times the phases
};

Status runGame(const Startup& startup);

} // namespace qm::app
