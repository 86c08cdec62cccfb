// The object action dialog's geometry and button labels: the box's middle
// strips, the button row under a point (shared with the clicks), and the
// text each row's button shows.
#pragma once

#include "core/catalogue/text_map.h"
#include "platform/sdl/draw_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::rules {
class RulesState;
}

namespace qm::ui {

// The box of a description H high: its middle strips (images 1 to 3 in
// turn, ten rows apart from y + 9) and the bottom image's y offset.
struct ActionBoxStrips {
    uint32_t count = 0;
    float bottom = 0.0f;
};
ActionBoxStrips actionBoxStrips(float descriptionHeight);

// The row whose button band [Y0 + 30j + 2, Y0 + 30j + 30] holds the point,
// within x + 1 .. x + 158; none outside.
std::optional<uint32_t> actionRowAt(float boxX, float buttonsTop, uint32_t rows, platform::FPoint point);

// The closing button: "Ok" when it is the only row, else "Cancel".
std::string_view closeLabel(const core::TextMap* texts, uint32_t rows);

// "Use" and the item's name, or the bare built-in "Use" when the two would
// pass 96 bytes.
std::string useLabel(const core::TextMap* texts, std::string_view itemName);

// The classic text id an action code is labelled by, from its first action
// row (counting a fall-back to the built-in names while the project's rules
// are on); then the label: that text, else the row's name, else "?".
uint32_t actionTextId(rules::RulesState& rules, int32_t code);
std::string_view actionLabel(rules::RulesState& rules, const core::TextMap* texts, int32_t code);

} // namespace qm::ui
