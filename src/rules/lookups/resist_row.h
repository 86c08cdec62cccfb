// Which resistances a fighter's "Resist" row lists, asked of the row tables in
// force without touching the lookup memo, the fallback counter or any flag
// cell: the battle asks it as often as it likes.
#pragma once

#include "rules/lookups/row_key.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"

#include <cstdint>

namespace qm::rules {

// The first Resist row of the highest key priority for the key; none
// without a match.
const rows::ResistRow* resistRow(const RulesState& rules, const RowKey& key);

// Whether the key's Resist row lists the resistance (1 fire .. 8 flammable);
// false for any other number or without a row.
bool resists(const RulesState& rules, const RowKey& key, uint32_t resistance);

} // namespace qm::rules
