/*
 * Resolves a class number by trying three sources in order and returning at the first hit: the
 * WeaponClass rows, the Pattern rows of the same tables, then the Pattern rows of the classic
 * tables. Every path assigns the whole row, so nothing the caller left in it survives.
 */
#include "rules/lookups/weapon_class.h"

#include <string_view>

namespace qm::rules {
namespace {

rows::WeaponClassRow stubRow(std::string_view name, int32_t number)
{
    rows::WeaponClassRow row;
    row.name = name;
    row.classicId = number;
    return row;
}

const rows::PatternRow* patternOf(const rows::RowTables& tables, int32_t number)
{
    for (const rows::PatternRow& pattern : tables.rows<rows::PatternRow>())
        if (pattern.classicId == number) return &pattern;
    return nullptr;
}

} // namespace

void weaponClass(RulesState& rules, rows::WeaponClassRow& row, uint32_t number)
{
    // Class numbers are compared as the rows store them.
    const auto key = static_cast<int32_t>(number);
    const rows::RowTables& tables = rules.lookupTables();
    for (const rows::WeaponClassRow& candidate : tables.rows<rows::WeaponClassRow>()) {
        if (candidate.classicId != key) continue;
        row = candidate;
        return;
    }
    // patternOf stops at the first row of the number, so an empty name there leads on to the
    // classic tables even if a later row of that number has a name.
    if (const rows::PatternRow* pattern = patternOf(tables, key); pattern && !pattern->name.empty()) {
        row = stubRow(pattern->name, key);
        return;
    }
    rules.countClassicFallback();
    const rows::PatternRow* builtIn = patternOf(classicTables(), key);
    row = stubRow(builtIn ? builtIn->name : std::string_view{}, key);
}

} // namespace qm::rules
