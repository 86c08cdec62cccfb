// The weapon class row of a class number as the strike code reads it: the
// rules' own WeaponClass row, else a stub named after the attack zone of that
// number, else a stub named from the built-in list.
#pragma once

#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"

#include <cstdint>

namespace qm::rules {

// Fills `row` for the class number: a copy of the first WeaponClass row in
// force with that number; else a stub (no recharge, no roll, no effect, kind
// 0) named by the first Pattern row of that number when its name is not
// empty; else a stub named by the built-in attack zone of that number (empty
// when there is none), counting one classic fallback. Never fails.
void weaponClass(RulesState& rules, rows::WeaponClassRow& row, uint32_t number);

} // namespace qm::rules
