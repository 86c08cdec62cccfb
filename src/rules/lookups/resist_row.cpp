/*
 * Scans the Resist rows in force for the key's best match and reads single resistances out of that
 * row.
 */
#include "rules/lookups/resist_row.h"

#include "rules/lookups/lookups.h"

namespace qm::rules {

const rows::ResistRow* resistRow(const RulesState& rules, const RowKey& key)
{
    const rows::ResistRow* best = nullptr;
    int bestPriority = 0;
    for (const rows::ResistRow& row : rules.lookupTables().rows<rows::ResistRow>()) {
        const int priority = resistRowPriority(rules, row, key);
        if (priority > bestPriority) {
            best = &row;
            bestPriority = priority;
        }
    }
    return best;
}

bool resists(const RulesState& rules, const RowKey& key, uint32_t resistance)
{
    // Resistances count from 1 and the array from 0, so 0 must be turned away before the
    // subtraction below wraps.
    if (resistance < 1 || resistance > rows::kResistanceCount) return false;
    const rows::ResistRow* row = resistRow(rules, key);
    return row != nullptr && row->resist[resistance - 1] != 0;
}

} // namespace qm::rules
