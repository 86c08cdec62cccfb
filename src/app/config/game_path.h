// Whether a path names something the engine can play: a package, a project
// folder or an installed classic game.
#pragma once

#include "loaders/io.h"

#include <string_view>

namespace qm::app {

// An empty path is not usable.
bool isUsableGamePath(Io& io, std::string_view path);

} // namespace qm::app
