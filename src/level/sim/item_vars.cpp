/*
 * Turns an object's script variables and the Action rule rows into answers about what reaching or
 * clicking it does. The integer readers feed the two flag predicates, which look up the row named
 * by "action" and test its autoOpen. Nothing here changes the object or the rules, so call order
 * is free.
 */
#include "level/sim/item_vars.h"

#include "rules/lookups/rules_state.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"
#include "script/values/names.h"

#include <algorithm>
#include <charconv>

namespace qm::level {

int32_t boxItemCount(const Object& object) { return varInt<"cnt_itm">(object); }
int32_t levelSwitchFlag(const Object& object) { return varInt<"islevelswitch">(object); }
int32_t actionId(const Object& object) { return varInt<"action">(object); }

int32_t actionVarInt(const Object& object, uint8_t n)
{
    const VarSlot* slot = nullptr;
    if (n == 0) {
        slot = getVar<"action">(object);
    } else {
        std::array<char, 16> buffer{};
        constexpr std::string_view kStem = "action";
        std::copy(kStem.begin(), kStem.end(), buffer.begin());
        // The widest n, 255, gives "action255", nine characters of the sixteen, so the conversion
        // cannot run out of room.
        const auto written = std::to_chars(buffer.data() + kStem.size(), buffer.data() + buffer.size(), n);
        const std::optional<names::NameId> id =
            names::find(std::string_view(buffer.data(), static_cast<size_t>(written.ptr - buffer.data())));
        if (id) slot = object.varById(*id);
    }
    // A stored -1 reads the same as a missing variable, while actionId gives 0 for a missing
    // "action".
    return slot ? slot->value.toInt() : -1;
}

std::string_view useItemVarName(uint8_t n, std::array<char, 16>& buffer)
{
    constexpr std::string_view kStem = "use_item_";
    std::copy(kStem.begin(), kStem.end(), buffer.begin());
    const auto written = std::to_chars(buffer.data() + kStem.size(), buffer.data() + buffer.size(), n);
    return {buffer.data(), static_cast<size_t>(written.ptr - buffer.data())};
}

const rows::ActionRow* findActionRow(const rules::RulesState& rules, int32_t id)
{
    for (const rows::ActionRow& row : rules.lookupTables().rows<rows::ActionRow>())
        if (row.classicId == id) return &row;
    return nullptr;
}

bool actionFlagClear(const rules::RulesState& rules, const Object& object)
{
    if (levelSwitchFlag(object) > 0) return false;
    if (boxItemCount(object) <= 0) return true;
    const rows::ActionRow* row = findActionRow(rules, actionId(object));
    return !row || !row->autoOpen;
}

// Not the inverse of actionFlagClear: the level-switch flag is ignored here, so a switch without
// contents gets false from both.
bool actionFlag(const rules::RulesState& rules, const Object& object)
{
    if (boxItemCount(object) <= 0) return false;
    const rows::ActionRow* row = findActionRow(rules, actionId(object));
    return row && row->autoOpen;
}

} // namespace qm::level
