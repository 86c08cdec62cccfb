// What a game path names for the engine: a package, a project folder or an
// installed classic game, or nothing it can play.
#pragma once

#include "loaders/store/io.h"

#include <cstdint>
#include <string_view>

namespace qm::gamePath {

enum class Kind : uint8_t { None, Package, Project, ClassicGame };

// The tests in this order: a path ending in ".qmp" (any letter case) that can
// be reached; a folder holding "quillmoor.mod" and "src"; a folder holding a
// folder "dat". A ".qmp" that cannot be reached still gets the folder tests.
// An empty path is None. Every folder opened is closed again.
Kind classify(Io& io, std::string_view path);

inline bool isUsable(Io& io, std::string_view path) { return classify(io, path) != Kind::None; }

} // namespace qm::gamePath
