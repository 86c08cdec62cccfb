#include "rules/lookups/classic_tables.h"

#include "rules/lookups/classic_table_parts.h"

namespace qm::rules {

// The rows are constant data; only the table of slices is made, once.
const rows::RowTables& builtInClassicTables()
{
    static const rows::RowTables tables = [] {
        rows::RowTables made;
        classic_rows::putAttackRows(made);
        classic_rows::putWeaponRows(made);
        classic_rows::putFighterRows(made);
        classic_rows::putGameRows(made);
        return made;
    }();
    return tables;
}

} // namespace qm::rules
