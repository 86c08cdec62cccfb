// The clicks on the examine menu's action dialog: a button runs the
// object's action, uses an item on it or closes the menu; a click beside
// the buttons closes it too.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "ui/items/item_description.h"
#include "ui/state/inventory_ui.h"

namespace qm {
struct World;
}

namespace qm::ui::play {

// The release of a click while the examine menu is open, measured on the
// dialog's layout at the view's `scrollX`. An action of an item or weapon
// takes or opens it, one of anything else is the area's action; a box whose
// action opens it at once is then opened after 8 ticks unless the loot
// window shows. A use row calls the object's "UseItem" with the item's and
// the hero's names and raises Area.OnUseItem. Errors: those of the calls.
Status examineMenuClick(InventoryUi& inventory, World& world, const DescriptionMaps& descriptions,
                        platform::FPoint point, float scrollX);

} // namespace qm::ui::play
