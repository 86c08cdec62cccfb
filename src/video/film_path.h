// Where a cutscene's file lies: film names come from data (rule rows, scene
// commands, the command line), so a name becomes a path only inside the
// game's "avi/video" folder, and only when its real path stays there.
#pragma once

#include "loaders/store/io.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm::video {

// A film's full path is built, and opened, in 600 bytes with the closing
// zero byte.
inline constexpr size_t kFilmPathBuffer = 600;
inline constexpr size_t kFilmNameMax = 256;

// What the run knows of the folder that holds "avi".
struct FilmBaseSources {
    std::string_view gameFolder;                  // the run's game folder
    bool project = false;                         // a project runs
    std::optional<std::string_view> classicGame;  // the classic game start-up resolved for it
    std::string_view manifestGame;                // the manifest's "game" value, or empty
    std::string_view projectPath;                 // the project's folder or package path
};

// The folder that holds "avi": the game folder; for a project the classic
// game start-up resolved, else the manifest's "game" value (absolute as it
// is, else the real path it names from the project folder or the folder that
// holds the package) when that passes the game-folder test. None when a
// project has no usable one.
std::optional<std::string> filmBase(Io& io, const FilmBaseSources& sources);

// The existing file "avi/video/<name>" under base, the folder and file names
// matched ignoring ASCII case and written as they are on disk. None when the
// name is refused by SafePath::check or longer than 256 bytes, a part is
// missing, the real path (links resolved) lies outside base's avi/video, or
// the path needs 600 bytes or more.
std::optional<std::string> resolvePath(Io& io, std::string_view base, std::string_view name);

} // namespace qm::video
