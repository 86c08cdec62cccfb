// The two override folders a player or a mod drops loose files into: "mods"
// in the content folder, then the user's own. A file there replaces a classic
// script source of the same name, in the level's subfolder first.
#pragma once

#include "classic/classes/layer.h"
#include "loaders/store/io.h"
#include "loaders/store/safe_path.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::classic {

inline constexpr uint64_t kOverrideReadLimit = kClassTextLimit;
inline constexpr size_t kOverrideNameLimit = 256;

// Borrowed handles, kept open by the start-up for the run; game first.
struct ModsFolders {
    std::optional<DirHandle> game;
    std::optional<DirHandle> user;

    bool any() const { return game || user; }
};

// The plain files of the level's subfolder of each mods folder, game first.
// A listing that fails ends that folder with what it found.
std::vector<std::string> listModFiles(Io& io, const ModsFolders& folders, const SafePath& level);

// The first of <level>/<name>, <level>/<lower-cased name>, <name> and
// <lower-cased name> that reads, in the game's folder and then the user's.
// Only plain names of at most 256 bytes are looked for; a file over 1 MiB,
// one that cannot be read and a link that leaves its folder are passed
// over. Never an error.
std::optional<std::vector<uint8_t>> findOverride(Io& io, const ModsFolders& folders, const SafePath& level,
                                                 std::string_view name);

} // namespace qm::classic
