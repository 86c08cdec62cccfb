// What the run plays and the folders it keeps open for it: the content
// folder, the classic game's "dat" folder and the two override folders.
// Projects and packages join here once their loader exists.
#pragma once

#include "platform/files.h"
#include "platform/result.h"

#include <optional>
#include <string_view>

namespace qm::app {

struct ContentFolders {
    files::Dir content;
    files::Dir dat;
    std::optional<files::Dir> modsGame; // "mods" in the content folder
    std::optional<files::Dir> modsUser; // the user's mods folder
};

struct GameFolderRequest {
    std::string_view gamePath; // never empty
    std::string_view package;  // the settings' package name, or empty
    std::optional<std::string_view> settingsFolder;
    bool startedWithoutArguments = false;
};

// Opens the content and "dat" folders. A missing or non-folder game gives
// FileNotFound or NotDir after the box that the classic game is missing.
Result<ContentFolders> openGameFolder(const GameFolderRequest& request);

// "mods" in the content folder, and QUILLMOOR_MODS or "mods" in the settings
// folder; each left out when it does not open.
void openOverrideFolders(ContentFolders& folders, std::optional<std::string_view> settingsFolder);

// The text of the box shown when the folder holds no classic game.
std::string classicGameMissingText(std::string_view contentPath);

} // namespace qm::app
