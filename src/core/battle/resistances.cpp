/*
 * Answers from two sources in turn, the published rules first and then the World's own entries,
 * both with the same rule key.
 */
#include "core/battle/resistances.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/resist_row.h"

namespace qm::core {

bool resists(World& world, Object& object, uint32_t resistance)
{
    // Numbers start at 1, so this also guards flags[resistance - 1]: a 0 would wrap to a huge
    // index.
    if (resistance < 1 || resistance > rows::kResistanceCount) return false;
    const rules::RowKey key = objectVars::ruleKey(world.runtime, object, world.rules);
    if (rules::resists(world.rules, key, resistance)) return true;
    const ResistList& list = world.resists;
    for (uint32_t index = 0; index < list.count && index < ResistList::kCapacity; ++index) {
        const ResistEntry& entry = list.entries[index];
        if (entry.classicId != key.classicId) continue;
        // An unnamed entry holds for every class name under its id.
        if (!entry.name.empty() && !text::equalsIgnoreCase(entry.name, key.className)) continue;
        if (entry.flags[resistance - 1]) return true;
    }
    return false;
}

} // namespace qm::core
