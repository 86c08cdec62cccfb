/*
 * Uses classic ids both to find an object's shown text and to check one object against the weapons
 * another's rules row bars.
 */
#include "core/objects/item_cards.h"

#include "core/objects/object_vars.h"
#include "rules/lookups/catalogue_view.h"
#include "rules/lookups/lookups.h"
#include "script/runtime/object.h"

namespace qm::inventory {

std::string_view displayName(const rules::CatalogueView& texts, const Object& object)
{
    const std::string_view text = texts.textById(static_cast<uint32_t>(objectVars::classicIdInt(object)));
    return text.empty() ? object.name : text;
}

bool rowAccepts(Runtime& runtime, rules::RulesState& rules, Object& object, const Object& other)
{
    const rules::FighterRows rows = rules::fighterRows(rules, objectVars::ruleKey(runtime, object, rules));
    if (!rows.hiddenWeapons) return true;
    const int32_t wanted = objectVars::classicIdInt(other);
    const std::span<const int32_t> ids = rows.hiddenWeapons->weaponIds;
    const std::span<const std::string_view> names = rows.hiddenWeapons->weaponNames;
    for (size_t index = 0; index < ids.size(); ++index) {
        int32_t id = ids[index];
        // A non-empty name at the same index replaces the numeric id; the name list may be shorter
        // than the id list, hence the bound check. With ids 5 and 7 and names "" and "x", the
        // first entry compares 5 and the second the id the catalogue gives "x".
        if (index < names.size() && !names[index].empty())
            id = static_cast<int32_t>(rules.catalogue().idByName(names[index]).value_or(0));
        if (id == wanted) return false;
    }
    return true;
}

} // namespace qm::inventory
