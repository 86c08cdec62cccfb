// Where each battle of a project is started from: found by scanning the
// script texts for the calls that load a battle, through scenes that
// locations start, and past battles that are themselves started from
// battles (the start of the one that is not).
#pragma once

#include "core/catalogue/module_list.h"
#include "rules/lookups/rules_state.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::core {

// A battle and the location (or scene, while being gathered) it starts from;
// both slices of the script texts.
struct BattleStart {
    std::string_view battle;
    std::string_view location;
    friend bool operator==(const BattleStart&, const BattleStart&) = default;
};

// The first quoted text on the line of the first occurrence of `search` at
// or after `start`, looked for after the occurrence: none without an
// occurrence or without both quotes on that line.
std::optional<std::string_view> lineContaining(std::string_view text, std::string_view search, size_t start);

// The start list: sources under "scenes/" give {battle, scene}; sources under
// "locations/<L>/" and "battles/<L>/" give {battle, L} for the battles they
// load and the scenes they start; then a location that is itself a battle is
// replaced by the location of the first start of that battle from a place
// that is not one. A name counts as a battle when a top-level "battle" block
// carries it (ASCII case ignored).
std::vector<BattleStart> computeStarts(std::span<const rules::Source> sources, const ModuleList& modules);

} // namespace qm::core
