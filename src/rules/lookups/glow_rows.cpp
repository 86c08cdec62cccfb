/*
 * Picks an object's Glow row by a fresh scan on each call, outside the lookup memo; the result
 * points into the tables in force and must not outlive them.
 */
#include "rules/lookups/glow_rows.h"

#include "rules/lookups/row_priority.h"
#include "rules/lookups/rules_state.h"

namespace qm::rules {

const rows::GlowRow* bestGlowRow(const RulesState& rules, const RowKey& key)
{
    const std::span<const rows::GlowRow> glows = rules.lookupTables().rows<rows::GlowRow>();
    const std::optional<uint32_t> best = bestRowScan(glows, &rows::GlowRow::fighter, key, rules.catalogue());
    return best ? &glows[*best] : nullptr;
}

} // namespace qm::rules
