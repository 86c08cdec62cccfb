// The hover texts of the bottom bar: the hint of the button under the
// pointer and the label of the quick-list item under it. Both empty the
// label's second text first where the item label does not fill it.
#pragma once

#include "rules/rows/row_types.h"
#include "ui/hud/shutters.h"
#include "ui/state/ui_resources.h"

#include <optional>
#include <span>
#include <string_view>

namespace qm {
struct World;
namespace core {
class TextMap;
}
}

namespace qm::ui::hud {

// The hovered button's hint while it is enabled: for the hand button (2) the
// label of the selected hero's hand item (a loose weapon in a battle when the
// hand is empty), else the text of the first of the first 32 rows of that
// code whose hint key names a text present in `texts`; for a party button
// (16 and up) the member's classic text, else its name. None otherwise.
std::optional<std::string_view> buttonHint(UiResources& resources, World& world, const core::TextMap* texts,
                                           std::span<const rows::PanelPlaceRow> rows, const ButtonEnabled& enabled);

// The item label of the selected hero's backpack entry under the point while
// the quick list is open (`quickListRowAt`); none past the list's end.
std::optional<std::string_view> quickListRowHint(UiResources& resources, World& world, const core::TextMap* texts,
                                                 float x, float y);

} // namespace qm::ui::hud
