// The attack row of a fighter and its weapon: the MonsterAttack row that
// names the fighter best (4 points a priority step) and the weapon best
// (3 its object name, 2 its class or what the class copies, 1 its id, 0 a
// general row of the fighter). Of equal rows that name the weapon the first
// stays; of equal general rows the last.
#pragma once

#include "rules/lookups/row_key.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"

namespace qm::rules {

const rows::MonsterAttackRow* bestAttackRow(const RulesState& state, const RowKey& fighter, const RowKey& weapon);

} // namespace qm::rules
