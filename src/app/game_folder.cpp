/*
 * Opens the content folder and the "dat" folder inside it, then, as a separate step, the optional
 * mods folders. openGameFolder has to succeed first, because openOverrideFolders looks for "mods"
 * relative to the content handle stored there. A failure on content or "dat" is returned as an
 * error, while a mods folder that does not open is left unset.
 */
#include "app/game_folder.h"

#include "platform/env.h"
#include "platform/log.h"
#include "platform/sdl/message_box.h"
#include "platform/text.h"

#include <string>

namespace qm::app {
namespace {

constexpr size_t kModsPathCapacity = 600;

// No package is installed until the package loader exists: every setting
// names one that is not there, and the game folder is played.
std::string_view choosePackage(const GameFolderRequest& request)
{
    if (request.package.empty()) return request.gamePath;
    log::warn(text::cat("package ", request.package,
                        ": not in the game's or the settings' mods/ folder, the original game starts"));
    return request.gamePath;
}

// Only errors that mean the folder is absent or holds no game bring up the box; others pass
// straight through. The caller gets its own error back, unless the box cannot be shown, which
// gives Error::Sdl instead.
Error reportContentError(Error error, std::string_view contentPath)
{
    if (error == Error::FileNotFound || error == Error::NotDir || error == Error::NoGame) {
        if (!platform::showSimpleMessageBox(platform::MessageBoxKind::Error, "Quillmoor",
                                            classicGameMissingText(contentPath)))
            return Error::Sdl;
    }
    return error;
}

} // namespace

std::string classicGameMissingText(std::string_view contentPath)
{
    return text::cat("The folder \"", contentPath,
                     "\" does not hold the installed classic game: it needs the game's \"dat\" folder.\n"
                     "Pass the game folder as the first argument or set game_path in the settings file.");
}

Result<ContentFolders> openGameFolder(const GameFolderRequest& request)
{
    const std::string_view contentPath = choosePackage(request);
    ContentFolders folders;
    Result<files::Dir> content = files::Dir::open(nullptr, contentPath);
    if (!content) {
        return reportContentError(content.error(), contentPath);
    }
    folders.content = std::move(*content);
    // A manifest that names a project is read by the project loader; until it
    // exists every content folder plays as the classic game.
    Result<files::Dir> dat = files::Dir::open(&folders.content, "dat");
    if (!dat) {
        return reportContentError(dat.error(), contentPath);
    }
    folders.dat = std::move(*dat);
    return folders;
}

void openOverrideFolders(ContentFolders& folders, std::optional<std::string_view> settingsFolder)
{
    if (Result<files::Dir> mods = files::Dir::open(&folders.content, "mods")) folders.modsGame = std::move(*mods);
    std::string userPath;
    // A value from the environment replaces the settings folder outright: even an empty one keeps
    // that folder from being tried.
    if (const std::optional<std::string_view> value = env::get("QUILLMOOR_MODS")) {
        userPath = *value;
    } else if (settingsFolder) {
        userPath = text::cat(*settingsFolder, "/mods");
        // The limit includes the "/mods" suffix: a settings folder of 594 characters makes 599 and
        // is kept, one of 595 makes 600 and is dropped. The environment's path is not measured.
        if (userPath.size() >= kModsPathCapacity) userPath.clear();
    }
    if (userPath.empty()) return;
    if (Result<files::Dir> mods = files::Dir::open(nullptr, userPath)) folders.modsUser = std::move(*mods);
}

} // namespace qm::app
