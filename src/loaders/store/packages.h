// The package list: the ".qmp" files of the "mods" folder beside the
// installed game and of the one in the settings folder, with their manifests.
#pragma once

#include "loaders/store/io.h"
#include "platform/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct PackageEntry {
    std::string name;  // the file name as found, extension included
    std::string path;  // the mods folder, "/" and the name
    std::string title; // the manifest's title, else the name
    bool compatible = false; // this engine reads the manifest's version
};

} // namespace qm

namespace qm::packages {

inline constexpr size_t kModsDirCapacity = 600;

// The folder followed by "/mods"; NoSpaceLeft past 600 bytes.
Result<std::string> modsDir(std::string_view folder);

// The packages of "mods" in the game folder, then of "mods" in the settings
// folder (either may be empty and is then skipped), sorted by title ignoring
// ASCII case, a prefix first; equal titles keep the order of discovery. A
// name already listed, ignoring case, is skipped, so the game folder's
// package hides the settings folder's. Nothing is reported: a mods folder or
// package that cannot be read is simply not listed.
std::vector<PackageEntry> scan(Io& io, std::string_view gameFolder, std::string_view settingsFolder);

} // namespace qm::packages
