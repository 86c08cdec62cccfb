/*
 * Picks the ability row of a fighter by trying ever more general matches. fighterAbilitiesRow
 * builds a key from the fighter and asks bestAbilitiesRow for a row that names it; failing that,
 * it tries the stationary row, the battle-class rows and the default row. Both table searches go
 * through rowsInForce, so without current rules each search counts its own classic fallback.
 */
#include "core/battle/abilities_row.h"

#include "core/objects/object_vars.h"
#include "platform/text.h"
#include "rules/classic/classic_abilities.h"
#include "rules/lookups/row_priority.h"
#include "script/runtime/hook_families.h"

#include <span>

namespace qm::core {
namespace {

constexpr rows::AbilitiesRow kDefaultRow{};

constexpr rows::AbilitiesRow kStationaryRow = [] {
    rows::AbilitiesRow row{};
    row.battleClass = ai::kGenericClass;
    row.immobile = true;
    return row;
}();

// The published rows while current, else the built-in ones (counted as a
// classic fall-back under the engine's own rules).
std::span<const rows::AbilitiesRow> rowsInForce(rules::RulesState& rules)
{
    if (rules.isCurrent()) return rules.current().rows<rows::AbilitiesRow>();
    rules.countClassicFallback();
    return rules::classicAbilitiesRows();
}

} // namespace

const rows::AbilitiesRow& defaultAbilitiesRow() { return kDefaultRow; }
const rows::AbilitiesRow& stationaryAbilitiesRow() { return kStationaryRow; }

const rows::AbilitiesRow* bestAbilitiesRow(rules::RulesState& rules, const rules::RowKey& key)
{
    const rows::AbilitiesRow* best = nullptr;
    int bestPriority = 0;
    for (const rows::AbilitiesRow& row : rowsInForce(rules)) {
        // Class rows have id 0 and could otherwise match a fighter whose classic id is 0.
        if (ai::namesNoFighter(row)) continue;
        const int priority = rules::keyPriority(row.fighter.name, row.fighter.id, key, rules.catalogue());
        // Strictly greater keeps the first of several equal rows, and a priority of 0 counts as no
        // match.
        if (priority > bestPriority) {
            best = &row;
            bestPriority = priority;
        }
    }
    return best;
}

const rows::AbilitiesRow& fighterAbilitiesRow(Runtime& runtime, rules::RulesState& rules, Object& fighter,
                                               const ai::ClassNumberOf& classNumber)
{
    rules::RowKey key;
    key.classicId = static_cast<uint32_t>(objectVars::classicIdInt(fighter));
    key.ownName = fighter.name;
    if (rules.projectRules() && fighter.cls) key.className = classNames::baseName(runtime, *fighter.cls, rules);
    if (const rows::AbilitiesRow* named = bestAbilitiesRow(rules, key)) return *named;

    const int32_t battleClass = varInt<"battle_class">(fighter);
    // Tested before the class search, so that a table row for class 100 cannot take a stationary
    // fighter.
    if (!rules.projectRules() && battleClass == ai::kGenericClass &&
        text::equalsIgnoreCase(varString<"ai">(fighter), "stationary"))
        return kStationaryRow;

    for (const rows::AbilitiesRow& row : rowsInForce(rules))
        if (ai::namesNoFighter(row) && ai::rowBattleClass(row, classNumber) == battleClass) return row;
    return kDefaultRow;
}

} // namespace qm::core
