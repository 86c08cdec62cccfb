// The rule rows a project must supply because no classic default stands in
// for them; four may instead be given by a field of the project's game block.
#pragma once

#include "core/catalogue/module_list.h"

#include <optional>
#include <string_view>

namespace qm::core {

// The warning of the first required row kind that neither a row (its name
// equal to the kind ignoring ASCII case) nor the game block's field (exact)
// supplies, without the "rules: " prefix; none when all are there.
std::optional<std::string_view> firstMissingRow(const ModuleList& modules);

} // namespace qm::core
