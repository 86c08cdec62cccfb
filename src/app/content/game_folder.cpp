/*
 * Settles what is played, loads it and turns a failed load into the player's message.
 * openGameFolder fills in the content path and the classic game folder first, because the project
 * loaders and the error message both read them from ContentFolders. loadContent then sends a
 * package path straight to the package route, and sends a folder to the project or the classic
 * route once its manifest has passed the version gate. openOverrideFolders is a later step of its
 * own and needs the content folder already open.
 */
#include "app/content/game_folder.h"

#include "rules/classic/classic_rules.h"
#include "app/content/project_load.h"
#include "loaders/store/dat_folder.h"
#include "loaders/store/packages.h"
#include "launcher/project_messages.h"
#include "platform/env.h"
#include "platform/log.h"
#include "platform/sdl/message_box.h"
#include "platform/text.h"

#include <string>

namespace qm::app {
namespace {

// No loader is built yet: a project cannot be played.
class NoProjectLoader final : public core::GameEnvLoader {
public:
    Result<OwnedDir> load(const core::GameEnvRequest&) override { return Error::NoProject; }
};

// A package that is asked for but not found is no error: a warning is logged and the game path is
// played instead.
std::string chooseContentPath(Io& io, const GameFolderRequest& request)
{
    if (request.package.empty()) return std::string(request.gamePath);
    // Names match without regard to case, and the first match in scan order wins. Without a
    // settings folder the scan gets an empty path for it.
    for (const PackageEntry& entry :
         packages::scan(io, request.gamePath, request.settingsFolder.value_or(std::string_view{}))) {
        if (text::equalsIgnoreCase(entry.name, request.package)) return entry.path;
    }
    log::warn(text::cat("package ", request.package,
                        ": not in the game's or the settings' mods/ folder, the original game starts"));
    return std::string(request.gamePath);
}

// A folder's manifest, read once and whole for both the version gate and the
// project load; a folder without one reads as the classic game of version
// 0.1. A manifest longer than any project may have is StreamTooLong.
Result<std::optional<std::string>> readFolderManifest(Io& io, DirHandle content)
{
    Result<std::string> text = readWholeText(io, content, manifest::kFileName, manifest::kReadLimit);
    if (!text) {
        // Only a file that is not there counts as "no manifest". Any other read error ends the
        // load, so that a project with an unreadable manifest is not played as the classic game.
        if (text.error() == Error::FileNotFound) return std::optional<std::string>();
        return text.error();
    }
    return std::optional<std::string>(std::move(*text));
}

Status loadClassicGame(const GameFolderRequest& request, ContentFolders& folders)
{
    // The order matters: the reset comes first so that it cannot wipe out the tunables read below,
    // and the data file is read before them because it supplies tunablesKey.
    rules::resetRulesToClassic(request.rules);
    Io& io = request.io;
    const DirHandle content = folders.content.handle();
    folders.classicData = readClassicDataFile(io, content, request.settingsFolder);
    rules::readClassicTunables(request.rules, io, content, folders.classicData.tunablesKey);
    WalkBuffer datName;
    QM_TRY_ASSIGN(const std::string_view dat, fs::datFolderName(io, content, datName));
    QM_TRY_ASSIGN(folders.dat, openOwnedDir(io, content, dat));
    folders.summary.format = ProjectFormat::Classic;
    return success();
}

// A project's classic game is the folder that holds the "dat" folder the
// loader found.
void readProjectClassicData(const GameFolderRequest& request, ContentFolders& folders)
{
    // A parent that does not open is not an error: the data file is then looked for with no game
    // folder. `game` owns the handle put into `folder`, so it has to stay open until the read
    // below is done.
    const Result<OwnedDir> game = openOwnedDir(request.io, folders.dat.handle(), "..");
    std::optional<DirHandle> folder;
    if (game) folder = game->handle();
    folders.classicData = readClassicDataFile(request.io, folder, request.settingsFolder);
}

Status loadProject(const GameFolderRequest& request, core::GameEnvLoader& loader, ContentFolders& folders,
                   std::optional<std::string> manifestText)
{
    // A manifest text stands for a project folder, whose content folder is already open; none
    // stands for a package, which reads its own.
    if (manifestText) {
        QM_TRY(loadProjectFolder(request.io, loader, folders, std::move(*manifestText)));
    } else {
        QM_TRY(loadProjectPackage(request.io, loader, folders));
    }
    // Has to follow the load, since it starts from the "dat" folder that the loader has just set.
    readProjectClassicData(request, folders);
    return success();
}

Status loadContent(const GameFolderRequest& request, core::GameEnvLoader& loader, ContentFolders& folders)
{
    Io& io = request.io;
    // Tested before any folder is opened: the package route opens the content folder itself and
    // makes its own version test.
    if (manifest::isPackagePath(folders.contentPath)) return loadProject(request, loader, folders, std::nullopt);
    QM_TRY_ASSIGN(folders.content, openOwnedDir(io, workingFolder(), folders.contentPath));
    QM_TRY_ASSIGN(std::optional<std::string> manifestText, readFolderManifest(io, folders.content.handle()));
    folders.summary = manifestText ? manifest::readSummary(*manifestText) : ManifestSummary{};
    // The gate stands before the choice of format, so a folder for a newer engine reaches neither
    // the project loader nor the classic one.
    if (!manifest::isReadable(folders.summary.engineVersion)) return Error::EngineTooNew;
    if (folders.summary.format == ProjectFormat::Qms) return loadProject(request, loader, folders, std::move(manifestText));
    return loadClassicGame(request, folders);
}

// One message for the player, then the error that ends the start-up. A
// project in the engine's script language gets the message that names the
// classic game it needs; the classic game itself gets the run's own, which
// names the "dat" folder it lacks.
Error reportContentError(Io& io, Error error, const ContentFolders& folders, bool showBox)
{
    const std::string_view path = folders.contentPath;
    if (error == Error::EngineTooNew) {
        project::reportNewerEngineNeeded(io, path, showBox);
        return error;
    }
    // Other errors go back without a message from here; only these three can mean that a game
    // folder is not there.
    if (error != Error::FileNotFound && error != Error::NotDir && error != Error::NoGame) return error;
    std::optional<std::string_view> classicGame;
    if (folders.classicGameFolder) classicGame = *folders.classicGameFolder;
    // None means that the project message did not apply, so the classic text follows and the
    // original error is kept: a FileNotFound stays FileNotFound.
    const Error reported = project::reportClassicGameMissing(io, path, classicGame, showBox);
    if (reported != Error::None) return reported;
    const std::string text = classicGameMissingText(path);
    log::error(text);
    if (showBox) static_cast<void>(platform::showSimpleMessageBox(platform::MessageBoxKind::Error, "Quillmoor", text));
    return error;
}

} // namespace

std::string classicGameMissingText(std::string_view contentPath)
{
    return text::cat("The folder \"", contentPath,
                     "\" does not hold the installed classic game: it needs the game's \"dat\" folder. "
                     "Pass the game folder as the first argument or set game_path in the settings file.");
}

std::optional<std::string> resolveClassicGameFolder(Io& io, std::string_view gamePath)
{
    // The variable is taken as it stands, without a look at the folder; the tests below apply to
    // the game path alone.
    if (const std::optional<std::string_view> value = env::get("QUILLMOOR_GAME")) return std::string(*value);
    if (gamePath.empty() || manifest::isPackagePath(gamePath)) return std::nullopt;
    const Result<OwnedDir> folder = openOwnedDir(io, workingFolder(), gamePath);
    if (!folder) return std::nullopt;
    // Here a successful stat is the reason to refuse: a folder with a manifest is a project, not
    // the installed classic game.
    if (io.statAt(folder->handle(), manifest::kFileName)) return std::nullopt;
    WalkBuffer datName;
    const Result<std::string_view> name = fs::datFolderName(io, folder->handle(), datName);
    if (!name) return std::nullopt;
    // Finding the name is not enough, since a plain file called "dat" would pass; it has to be a
    // folder.
    const Result<files::FileStat> dat = io.statAt(folder->handle(), *name);
    if (!dat || dat->kind != files::EntryKind::Folder) return std::nullopt;
    return std::string(gamePath);
}

Result<ContentFolders> openGameFolder(const GameFolderRequest& request)
{
    Io& io = request.io;
    NoProjectLoader noProject;
    core::GameEnvLoader& loader = request.gameEnvLoader ? *request.gameEnvLoader : noProject;
    ContentFolders folders;
    folders.contentPath = chooseContentPath(io, request);
    folders.classicGameFolder = resolveClassicGameFolder(io, request.gamePath);
    const Status loaded = loadContent(request, loader, folders);
    if (!loaded) return reportContentError(io, loaded.error(), folders, request.startedWithoutArguments);
    return folders;
}

void openOverrideFolders(Io& io, ContentFolders& folders, std::optional<std::string_view> settingsFolder)
{
    if (Result<OwnedDir> mods = openOwnedDir(io, folders.content.handle(), "mods")) folders.modsGame = std::move(*mods);
    std::string userPath;
    // The variable takes precedence over the settings folder even when it is empty:
    // QUILLMOOR_MODS="" leaves userPath empty, so no user folder is opened although the settings
    // may have one.
    if (const std::optional<std::string_view> value = env::get("QUILLMOOR_MODS")) {
        userPath = *value;
    } else if (settingsFolder) {
        if (Result<std::string> path = packages::modsDir(*settingsFolder)) userPath = std::move(*path);
    }
    if (userPath.empty()) return;
    if (Result<OwnedDir> mods = openOwnedDir(io, workingFolder(), userPath)) folders.modsUser = std::move(*mods);
}

} // namespace qm::app
