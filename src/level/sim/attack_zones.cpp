/*
 * Resolves an object to its attack zone number and finds the first row with that number, in the
 * Pattern table or the WeaponClass table. Both lookups share one number rule, so they agree on the
 * zone.
 */
#include "level/sim/attack_zones.h"

#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

namespace qm::level {

int32_t attackZoneNumber(const rules::RulesState& rules, const Object& object)
{
    const int32_t zone = varInt<"attack_zone">(object);
    // With project rules on, zone 5 and class 2 give 5; zone 0 gives 2.
    return rules.projectRules() && zone > 0 ? zone : varInt<"class">(object);
}

const rows::PatternRow* attackZoneRow(const rules::RulesState& rules, const Object& object)
{
    const int32_t number = attackZoneNumber(rules, object);
    for (const rows::PatternRow& row : rules.lookupTables().rows<rows::PatternRow>())
        if (row.classicId == number) return &row;
    return nullptr;
}

const rows::WeaponClassRow* AttackZones::attackZoneRow(const Object& object) const
{
    const int32_t number = attackZoneNumber(*rules_, object);
    for (const rows::WeaponClassRow& row : rules_->lookupTables().rows<rows::WeaponClassRow>())
        if (row.classicId == number) return &row;
    return nullptr;
}

} // namespace qm::level
