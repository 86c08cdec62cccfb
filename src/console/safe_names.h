// Names from console lines that become file names or level lookups: class
// and fighter files must be safe relative paths, level and scene names
// single safe segments. A refused name is never asked of any provider.
#pragma once

#include "loaders/store/safe_path.h"

#include <string_view>

namespace qm::console {

inline bool classFileSafe(std::string_view file) { return isSafePath(file); }
inline bool levelNameSafe(std::string_view name) { return isSafeName(name); }
inline bool sceneNameSafe(std::string_view name) { return isSafeName(name); }

} // namespace qm::console
