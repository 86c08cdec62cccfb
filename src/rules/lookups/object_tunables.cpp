/*
 * Picks the one Setting row that overrides a tunable for an object, in a single walk: rows of
 * another name are passed over, the rest are scored against the key, and the best-scoring row that
 * holds a value supplies the result.
 */
#include "rules/lookups/object_tunables.h"

#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"

namespace qm::tunables {
namespace {

std::optional<Value> valueOf(const rows::SettingRow& row)
{
    if (row.intValue) return Value::ofInt(*row.intValue);
    if (row.floatValue) return Value::ofFloat(*row.floatValue);
    if (row.rgba) return Value::ofColour(row.rgba->red, row.rgba->green, row.rgba->blue);
    return std::nullopt;
}

int priorityOf(const rules::CatalogueView& catalogue, const rows::SettingRow& row, const rules::RowKey& key)
{
    const std::string_view className = row.weapon.name;
    // Id 0 means no id here, so a row with neither class name nor id scores 0 even for a key whose
    // classicId is 0.
    if (className.empty()) return row.weapon.id != 0 && row.weapon.id == key.classicId ? 1 : 0;
    if (!key.ownName.empty() && text::equalsIgnoreCase(className, key.ownName)) return 3;
    if (key.className.empty()) return 0;
    if (text::equalsIgnoreCase(className, key.className)) return 2;
    if (text::equalsIgnoreCase(catalogue.sameAsName(className), catalogue.sameAsName(key.className))) return 2;
    return 0;
}

} // namespace

std::optional<Value> forObject(const rules::RulesState& rules, std::string_view name, const rules::RowKey& key)
{
    std::optional<Value> kept;
    int keptPriority = 0;
    for (const rows::SettingRow& row : rules.lookupTables().rows<rows::SettingRow>()) {
        if (row.name != name) continue;
        const int priority = priorityOf(rules.catalogue(), row, key);
        if (priority <= keptPriority) continue;
        const std::optional<Value> value = valueOf(row);
        // Skipped before keptPriority rises, so a row without a value never hides a weaker match
        // that has one.
        if (!value) continue;
        kept = value;
        keptPriority = priority;
    }
    return kept;
}

} // namespace qm::tunables
