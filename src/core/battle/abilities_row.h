// Which Abilities row a fighter's classic marks come from: the row named
// after the fighter, its class or its classic id, else the first row of its
// battle class, else the default row that attaches nothing. The published
// rows serve while they are current, the built-in classic rows otherwise.
#pragma once

#include "core/battle/ai_profile.h"
#include "rules/lookups/row_key.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"

namespace qm {
struct Object;
struct Runtime;
}

namespace qm::core {

// The row that names no fighter and attaches no mark (kill credit stays on).
const rows::AbilitiesRow& defaultAbilitiesRow();
// The row of a generic-class fighter whose AI is "stationary" under the
// classic rules: it never walks.
const rows::AbilitiesRow& stationaryAbilitiesRow();

// The first row of the highest key priority: 3 its name is the key's own
// name, 2 its name is the key's class name (or both copy the same block),
// 1 it names no one and its classic id is the key's. Rows that name neither
// a fighter nor an id are battle-class rows and take no part. None: no row
// matches.
const rows::AbilitiesRow* bestAbilitiesRow(rules::RulesState& rules, const rules::RowKey& key);

// The fighter's row: by its key (its classic id, its own name and, under the
// engine's own rules, its class's base name), then the stationary row, then
// the first battle-class row of its "battle_class" (a row's class name turned
// into its number by `classNumber`), then the default row. Never none.
const rows::AbilitiesRow& fighterAbilitiesRow(Runtime& runtime, rules::RulesState& rules, Object& fighter,
                                               const ai::ClassNumberOf& classNumber);

} // namespace qm::core
