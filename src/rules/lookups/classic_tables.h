// The classic game's lookup rows, built into the program as constant data:
// the tables in force whenever no project's rules are published (reached
// through `classicTables()`, which may put the owner's rows over them).
// Rows keyed by a fighter, hero, weapon, healer or item carry its classic id
// and an empty name, so lookups match them by id alone.
#pragma once

#include "rules/rows/row_tables.h"

namespace qm::rules {

const rows::RowTables& builtInClassicTables();

} // namespace qm::rules
