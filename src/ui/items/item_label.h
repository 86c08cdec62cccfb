// The pointer label of a hero's item, shown over the hand button, the quick
// list and the inventory screen: the item's name, and for medicine the health
// it gives or for a weapon the hero's skill level with it.
#pragma once

#include <optional>
#include <string_view>

namespace qm {
struct Object;
namespace core {
class TextMap;
}
}

namespace qm::ui {

struct UiResources;

inline constexpr uint32_t kHpShortText = 576;
inline constexpr uint32_t kLevelShortText = 577;

// None without a texts map (the label is then left alone). Otherwise the
// name: the text of the item's "classic_id", else the item's own name; and
// the label's second text, emptied first:
// - medicine (kind 20): " +", its "hp" and the text 576 ("HP"), in cyan;
// - a weapon: a blank, the text 577 ("Lv.") and the hero's skill level with
//   the weapon's classic id (1 without an entry, nothing for a level of 0 or
//   less), in yellow;
// - nothing for other items. A second text over 32 bytes is left empty.
std::optional<std::string_view> heroStatsLabel(UiResources& resources, const Object& hero, const Object& item,
                                               const core::TextMap* texts);

} // namespace qm::ui
