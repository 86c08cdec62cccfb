// The launcher's test of the chosen game folder: whether it holds the
// installed classic game (or a project the start-up plays), its edition's
// language, its videos, and the packages of the mods folders.
#pragma once

#include "loaders/store/io.h"
#include "loaders/store/packages.h"
#include "platform/text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm::launcher {

enum class FolderStatus : uint8_t {
    NotSet = 0,
    NotFound = 1,
    NotGameFolder = 2, // no "dat" folder
    Found = 3,
    // A package or project folder the start-up plays as it is.
    ProjectFound = 4,
};

struct GameFolder {
    FolderStatus status = FolderStatus::NotSet;
    uint8_t editionLanguage = 0;
    bool hasVideos = false;
    qm::text::FixedString<128> projectTitle; // the manifest's title, for ProjectFound
    std::vector<PackageEntry> packages;  // in the order packages::scan gives
};

// The language number of the edition: text 950 of "common/lang.dat" inside
// the dat folder, read from its leading decimal digits. Any failure, a text
// without leading digits and a number above 255 give 0.
uint8_t editionLanguage(Io& io, DirHandle datFolder);

// Rescans the packages (of the game folder's and the settings folder's
// "mods") and tests the game folder. Never fails: what cannot be read is a
// status. The "dat" folder is found by its exact name, else in any case.
GameFolder checkGameFolder(Io& io, std::string_view gamePath, std::string_view settingsFolder);

// Whether PLAY may start the game: the folder is found, unless the package
// setting names a listed package that this engine cannot read.
bool playAvailable(const GameFolder& folder, std::string_view packageSetting);

// The first listed package whose name equals the setting ignoring ASCII
// case; null when none does (an empty setting names none).
const PackageEntry* namedPackage(const std::vector<PackageEntry>& packages, std::string_view packageSetting);

} // namespace qm::launcher
