// The Glow row of an object: the fighter glows and the layer's fire points
// read the same one.
#pragma once

#include "rules/lookups/row_key.h"
#include "rules/rows/row_types.h"

namespace qm::rules {

class RulesState;

// The first Glow row of the highest key priority (its own name 3, its class
// name or the block the class copies 2, its classic id 1), or none.
const rows::GlowRow* bestGlowRow(const RulesState& rules, const RowKey& key);

} // namespace qm::rules
