// What playing the classic game asks of the rules: the built-in classic rule
// tables in force, and the classic tunables file of the game folder read.
#pragma once

#include "loaders/store/io.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_file.h"

#include <optional>

namespace qm::rules {

// The rules back to the classic defaults and the engine's own rules off.
void resetRulesToClassic(RulesState& state);

// "adjust.kdt" of the content folder into the tunables. Without the key
// constants, and when the file is missing or unreadable, nothing changes and
// nothing is said. A file that does not decode leaves the tunables as they
// were and warns "adjust.kdt: " and the error's name.
void readClassicTunables(RulesState& state, Io& io, DirHandle contentFolder, std::optional<tunables::FileKey> key);

} // namespace qm::rules
