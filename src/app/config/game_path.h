// Whether a path names something the engine can play: a package, a project
// folder or an installed classic game.
#pragma once

#include <string_view>

namespace qm::paths {

// An empty path is not usable.
bool isUsableGamePath(std::string_view path);

} // namespace qm::paths
