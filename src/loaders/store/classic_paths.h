// The fixed two-way mapping between engine paths ("textures/wall.3df",
// "levels/L01/walk.wm") and the classic archives' {archive path, entry name}.
#pragma once

#include "loaders/store/path_buffer.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

struct ClassPathRow {
    std::string_view engineName;     // a folder prefix ending in '/', a name prefix ending in '.', or a file name
    std::string_view archive;        // for the level table: relative to the level's folder
    std::string_view classicPrefix;  // "{l}" stands for the level name
    std::string_view classicSuffix;  // an entry must end with it (ignoring case); kept in both names
};

struct ClassicPath {
    bool mapped = false;
    std::string_view archive;  // a table text or built in the scratch area
    std::string_view entry;    // built in the scratch area
};

// Where toClassic builds its two names.
struct ClassicScratch {
    PathBuffer archive{};
    PathBuffer entry{};
};

} // namespace qm

namespace qm::classic {

extern const std::array<ClassPathRow, 9> path_map;        // common/ archives
extern const std::array<ClassPathRow, 9> level_path_map;  // "levels/<level>/..." paths

} // namespace qm::classic

namespace qm::classicPaths {

// Engine-side comparisons are exact; a level name must be a safe single
// folder name, else the path is not mapped.
ClassicPath toClassic(std::string_view enginePath, ClassicScratch& scratch);

// The engine path of an archive entry, written into `out`; none when no row applies.
std::optional<std::string_view> toEngine(PathBuffer& out, std::string_view archivePath, std::string_view entry);

// Joins the parts into `out`, every "{l}" replaced by the level name; in the
// last part, after its last "{l}", every byte `from` becomes `to`. None when
// the text would not fit.
std::optional<std::string_view> fill(PathBuffer& out, std::span<const std::string_view> parts,
                                     std::string_view level, char from, char to);

} // namespace qm::classicPaths
