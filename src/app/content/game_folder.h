// What the run plays and the folders it keeps open for it: the classic game
// of the game folder, a project folder or a package, chosen and loaded up to
// the content folder, the classic game's "dat" folder and the two override
// folders.
#pragma once

#include "app/content/classic_data_file.h"
#include "core/catalogue/game_env.h"
#include "loaders/store/io.h"
#include "loaders/store/manifest.h"
#include "loaders/store/package.h"
#include "platform/result.h"
#include "rules/lookups/rules_state.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::app {

// What a project load keeps for the whole run, at one address: the loader
// may keep views into it.
struct ProjectContent {
    std::string manifestText;
    std::vector<core::ProjectSource> sources;
    std::optional<OwnedDir> srcFolder;    // a project folder's "src"
    std::optional<OwnedDir> assetsFolder; // and its "src/assets", when they open
    std::optional<Package> package;       // a package, open for entry reads
};

struct ContentFolders {
    std::string contentPath; // the game path or the chosen package's path
    OwnedDir content;
    OwnedDir dat;
    std::optional<OwnedDir> modsGame; // "mods" in the content folder
    std::optional<OwnedDir> modsUser; // the user's mods folder
    ManifestSummary summary;
    // The installed classic game a project builds on, when one was resolved.
    std::optional<std::string> classicGameFolder;
    std::unique_ptr<ProjectContent> project; // none for the classic game
    ClassicDataFile classicData; // the owner's data of the classic game played or built on
};

struct GameFolderRequest {
    Io& io;
    rules::RulesState& rules; // the classic game resets them and reads its tunables
    std::string_view gamePath; // never empty
    std::string_view package;  // the settings' package name, or empty
    std::optional<std::string_view> settingsFolder;
    bool startedWithoutArguments = false; // the only runs that show message boxes
    core::GameEnvLoader* gameEnvLoader = nullptr; // none: no project can load (NoProject)
};

// The handle of a folder the run may not have opened.
inline std::optional<DirHandle> handleOf(const std::optional<OwnedDir>& dir)
{
    if (!dir) return std::nullopt;
    return dir->handle();
}

// Chooses what to play and loads it. A missing or non-folder game, "dat" or
// "src" gives FileNotFound or NotDir, and a project without its classic game
// NoGame, each after the message that the classic game is missing; a project
// for a newer engine gives EngineTooNew after its message. The messages are
// error lines, and boxes too when the run started without arguments.
Result<ContentFolders> openGameFolder(const GameFolderRequest& request);

// The installed classic game for a project: QUILLMOOR_GAME whenever it is
// set (even empty), else the game path when it is a folder with "dat" and
// without a manifest (the settings name a classic game while a package or
// project is played), else none.
std::optional<std::string> resolveClassicGameFolder(Io& io, std::string_view gamePath);

// "mods" in the content folder, and QUILLMOOR_MODS or "mods" in the settings
// folder; each left out when it does not open.
void openOverrideFolders(Io& io, ContentFolders& folders, std::optional<std::string_view> settingsFolder);

// The text shown when a folder played as the classic game does not hold it.
std::string classicGameMissingText(std::string_view contentPath);

} // namespace qm::app
