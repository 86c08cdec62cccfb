// The owner's data of the installed classic game ("classic-data.txt"): the
// dialog quirks, the tunables file's key constants and the classic battle
// class names, read from the classic game's folder, else from the settings
// folder.
#pragma once

#include "core/battle/battle_class.h"
#include "loaders/store/io.h"
#include "loaders/texts/quirks.h"
#include "rules/tunables/tunables_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::app {

struct ClassicDataFile {
    DialogQuirks quirks = DialogQuirks::builtIn();
    std::optional<tunables::FileKey> tunablesKey;  // none: "adjust.kdt" is not read
    core::BattleClassTable battleClasses;          // "battle-class <name>" lines, numbered from 1
    std::vector<std::string> shadowModels;         // "shadow-model <name>" lines: every mesh casts a shadow
};

// Without the file in either folder, the built-in quirks and no key. A file
// that cannot be read or holds a bad line warns with its name (and the line).
ClassicDataFile readClassicDataFile(Io& io, std::optional<DirHandle> gameFolder,
                                    std::optional<std::string_view> settingsFolder);

} // namespace qm::app
