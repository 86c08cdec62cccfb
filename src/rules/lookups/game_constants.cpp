/*
 * Reads a game constant by scanning the Value rows on each call, with a table of defaults, indexed
 * by the constant's code, behind them.
 */
#include "rules/lookups/game_constants.h"

#include "rules/lookups/rules_state.h"
#include "rules/reader/enum_words.h"

namespace qm::rules {

int32_t defaultGameConstant(rows::GameConstant constant)
{
    // A code past the end of the defaults gives 0 instead of reading outside the table.
    const size_t code = static_cast<size_t>(constant);
    return code < rows::kGameConstantDefaults.size() ? rows::kGameConstantDefaults[code] : 0;
}

int32_t gameConstant(const RulesState& rules, rows::GameConstant constant)
{
    for (const rows::ValueRow& row : rules.lookupTables().rows<rows::ValueRow>())
        if (row.name == static_cast<uint8_t>(constant)) return row.value;
    return defaultGameConstant(constant);
}

} // namespace qm::rules
