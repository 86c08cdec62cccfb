/*
 * Scans the Value rows for the constant's code on each call and keeps nothing; without a match it
 * takes the default at that code, or 0 past the table's end.
 */
#include "rules/lookups/game_values.h"

#include "rules/reader/enum_words.h"

namespace qm::rules {

int32_t gameConstant(const RulesState& rules, rows::GameConstant constant)
{
    const auto code = static_cast<uint8_t>(constant);
    for (const rows::ValueRow& row : rules.lookupTables().rows<rows::ValueRow>())
        if (row.name == code) return row.value;
    return code < rows::kGameConstantDefaults.size() ? rows::kGameConstantDefaults[code] : 0;
}

} // namespace qm::rules
