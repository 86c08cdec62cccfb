/*
 * Scans the two row lists in turn and returns at the first match, so a name found in both gives
 * the WeaponClass number. A negative classicId wraps to unsigned here, and weaponClass casts it
 * back to the same value.
 */
#include "rules/lookups/weapon_class_number.h"

#include "platform/text.h"

namespace qm::rules {

std::optional<uint32_t> weaponClassNumber(const RulesState& state, std::string_view name)
{
    const rows::RowTables& tables = state.lookupTables();
    for (const rows::WeaponClassRow& row : tables.rows<rows::WeaponClassRow>())
        if (text::equalsIgnoreCase(row.name, name)) return static_cast<uint32_t>(row.classicId);
    for (const rows::PatternRow& row : tables.rows<rows::PatternRow>())
        if (text::equalsIgnoreCase(row.name, name)) return static_cast<uint32_t>(row.classicId);
    return std::nullopt;
}

} // namespace qm::rules
