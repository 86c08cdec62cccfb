// The variables that tell what an item or an area does when a hero reaches
// it: its action ids, a box's item count and contents, the level-switch
// flag and the names of the items that may be used on it; and the Action
// rule row an id names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qm::rows {
struct ActionRow;
}
namespace qm::rules {
class RulesState;
}
namespace qm {
struct Object;
}

namespace qm::level {

// The Action row kinds that item and area actions branch on; the rest
// (explore, heal, ...) open the box.
inline constexpr uint8_t kActionCall = 0;
inline constexpr uint8_t kActionTake = 1;

// Item-use variables run from "use_item_0" to "use_item_8".
inline constexpr uint8_t kUseItemVariables = 9;

// Each reads the variable as an int (0 when missing).
int32_t boxItemCount(const Object& object);   // "cnt_itm"
int32_t levelSwitchFlag(const Object& object);  // "islevelswitch"
int32_t actionId(const Object& object);        // "action"

// "action" for n = 0, else "action<n>" as an int; -1 when the object has no
// such variable (also when no script ever declared that name).
int32_t actionVarInt(const Object& object, uint8_t n);

// "use_item_<n>" written into the caller's buffer (room for any n).
std::string_view useItemVarName(uint8_t n, std::array<char, 16>& buffer);

// The first Action row of that classic id; none when there is none.
const rows::ActionRow* findActionRow(const rules::RulesState& rules, int32_t id);

// Whether a click on the object opens its examine menu rather than acting:
// never for a level switch; always for an object without contents or whose
// "action" names no row; otherwise unless the row opens a box at once.
bool actionFlagClear(const rules::RulesState& rules, const Object& object);
// Whether the object's action opens its contents at once: a box whose
// "action" row has auto_open set.
bool actionFlag(const rules::RulesState& rules, const Object& object);

} // namespace qm::level
