// A level's geometry in one record: its walk maps, battle grid, areas and
// paths, read from the five files of "levels/<level>/" for world creation.
#pragma once

#include "loaders/levels/areas_file.h"
#include "loaders/store/asset_store.h"
#include "loaders/levels/grid_file.h"
#include "loaders/levels/paths_file.h"
#include "loaders/store/safe_path.h"
#include "loaders/levels/walk_map.h"
#include "platform/result.h"

#include <optional>
#include <string>
#include <vector>

namespace qm {

struct LevelGeometry {
    std::optional<WalkMap> walk;    // walk.wm
    std::optional<WalkMap> walk2;   // walk2.wm2; absent too when it does not decode
    std::optional<LevelGrid> grid;  // grid.cm
    std::vector<LevelArea> areas;   // areas.ar
    std::vector<LevelPath> paths;   // paths.ap; empty too when it does not parse
};

// A damaged optional file that the level loads without. The reader writes no
// log line: its caller logs `text` as a warning.
struct LevelFileWarning {
    Error error = Error::None;
    std::string text;  // the level name, ".wm2: " or ".ap: ", the error's name ("L01.wm2: Truncated")
};

struct GeometryRead {
    LevelGeometry geometry;
    std::vector<LevelFileWarning> warnings;
};

namespace levelFiles {

// Reads areas.ar, grid.cm, walk.wm, walk2.wm2 and paths.ap in that order. A
// missing file leaves its field absent or empty. Read errors (other than a
// missing file) and damage inside areas, grid or walk.wm fail the whole read;
// damage inside walk2.wm2 or paths.ap becomes a warning.
Result<GeometryRead> readGeometry(AssetStore& store, const SafePath& level);

} // namespace levelFiles
} // namespace qm
