/*
 * Turns film names into paths by asking the file system, not by text alone. filmBase picks the
 * folder that resolvePath later takes as its base. resolvePath first matches the name on disk from
 * the opened avi folder, then compares real paths, because a match alone doesn't show where a link
 * leads. A step that fails gives none, and no other folder is tried in its place.
 */
#include "video/film_path.h"

#include "loaders/store/folder_walk.h"
#include "loaders/store/game_path.h"
#include "loaders/store/manifest.h"
#include "loaders/store/safe_path.h"

#include <array>

namespace qm::video {
namespace {

constexpr std::string_view kFilmFolder = "video/";

std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder).append("/").append(name);
    return path;
}

// The real path of `path` (relative to the working folder), or none.
std::optional<std::string> realPathOf(Io& io, std::string_view path)
{
    std::array<char, 4096> buffer;
    const Result<size_t> length = io.realPath(workingFolder(), path, buffer);
    // A reported length beyond the buffer gives none, so the string is never built from bytes past
    // the array's end.
    if (!length || *length > buffer.size()) return std::nullopt;
    return std::string(buffer.data(), *length);
}

// With the folder "/g/avi/video", the path "/g/avi/video/a.avi" passes, while
// "/g/avi/video2/a.avi" fails because the byte after the prefix is "2" and not a slash. The folder
// itself doesn't count as lying under it.
bool liesUnder(std::string_view path, std::string_view folder)
{
    if (!path.starts_with(folder)) return false;
    // A folder such as "/" already ends in the separator, so one more byte is enough.
    if (folder.ends_with('/')) return path.size() > folder.size();
    return path.size() > folder.size() + 1 && path[folder.size()] == '/';
}

} // namespace

std::optional<std::string> filmBase(Io& io, const FilmBaseSources& sources)
{
    // The game folder and the classic game are returned untested; only the manifest's value goes
    // through isUsable below.
    if (!sources.project) return std::string(sources.gameFolder);
    if (sources.classicGame) return std::string(*sources.classicGame);
    if (sources.manifestGame.empty()) return std::nullopt;
    std::string candidate;
    if (sources.manifestGame.starts_with('/')) {
        candidate = std::string(sources.manifestGame);
    } else {
        // Taken relative to the project's folder (or the package's) as one
        // look-up from it, so that no path with ".." in it is ever built.
        const std::string_view folder = manifest::isPackagePath(sources.projectPath)
                                            ? manifest::splitPackagePath(sources.projectPath).folder
                                            : sources.projectPath;
        const Result<OwnedDir> project = openOwnedDir(io, workingFolder(), folder);
        if (!project) return std::nullopt;
        std::array<char, 4096> real;
        const Result<size_t> length = io.realPath(project->handle(), sources.manifestGame, real);
        if (!length || *length > real.size()) return std::nullopt;
        candidate.assign(real.data(), *length);
    }
    // A manifest is outside input: its folder counts only when it holds a game.
    if (!gamePath::isUsable(io, candidate)) return std::nullopt;
    return candidate;
}

std::optional<std::string> resolvePath(Io& io, std::string_view base, std::string_view name)
{
    if (name.size() > kFilmNameMax || !SafePath::check(name)) return std::nullopt;
    const std::string aviPath = joinPath(base, "avi");
    const Result<OwnedDir> avi = openOwnedDir(io, workingFolder(), aviPath);
    if (!avi) return std::nullopt;

    std::string relative;
    relative.append(kFilmFolder).append(name);
    const Result<SafePath> checked = SafePath::check(relative);
    if (!checked) return std::nullopt;
    WalkBuffer walk;
    const Result<std::string_view> onDisk = fs::resolveNoCase(io, avi->handle(), *checked, walk);
    if (!onDisk) return std::nullopt;
    std::string path = joinPath(aviPath, *onDisk);
    // The limit counts the closing zero byte, so 599 bytes is the longest path that passes.
    if (path.size() >= kFilmPathBuffer) return std::nullopt;

    // Links may point anywhere: the file itself must lie inside avi/video.
    const size_t folderEnd = onDisk->find('/');
    if (folderEnd == std::string_view::npos) return std::nullopt;
    // The folder is resolved too, so that a link at avi/video itself is followed on both sides of
    // the comparison and its files still pass. For "Video/Intro.avi" the folder part is "Video",
    // spelt as on disk.
    const std::optional<std::string> realFolder = realPathOf(io, joinPath(aviPath, onDisk->substr(0, folderEnd)));
    const std::optional<std::string> realFile = realPathOf(io, path);
    if (!realFolder || !realFile || !liesUnder(*realFile, *realFolder)) return std::nullopt;
    return path;
}

} // namespace qm::video
