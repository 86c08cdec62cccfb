// The inventory screen's clicks: dragging items between the backpack, the
// hand and armour slots and the party row, the tabs and the list's scroll
// bar, the count dialog that gives part of a stack, and opening, closing
// and the two buttons of the screen. Items move by their "place" (1
// backpack, 11 hand, 13 worn, -1 dragged), each written in its declared kind.
#pragma once

#include "platform/result.h"
#include "ui/state/inventory_ui.h"
#include "ui/state/panel_buttons.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui::inventoryUi {

// The hero's item goes into the hand; the hand item before it goes back to
// the backpack; a weapon becomes the held weapon, anything else none.
void equipHand(World& world, Object& hero, Object& item);

// Outside a battle, or while its fighter is not defending: an idle stance
// becomes the level's empty-handed one, the weapon in hand (if any) is
// held, and the actor picks an idle animation.
void applyHand(World& world, Object& hero);

// Opens for the selected hero, its hand item shown.
void open(InventoryUi& inventory, World& world);
// Applies the hand of the hero shown, puts a dragged item back and closes
// the screen with its count dialog.
void close(InventoryUi& inventory, World& world);

// The hero shown: none past the party's end.
Object* shownHero(const InventoryUi& inventory, World& world);
// The entry `slot` + scroll of the current tab's list of the hero; none past its end.
Object* slotItem(const InventoryUi& inventory, World& world, Object& hero, uint32_t slot);

// A left press on the open screen. Errors: those of the item hooks' calls.
Status press(InventoryUi& inventory, World& world, float x, float y);
// Any other press: closes the count dialog, else puts a dragged item back,
// else shows the item under the point.
void rightPress(InventoryUi& inventory, World& world, float x, float y);
void startDrag(InventoryUi& inventory, World& world, Object& item);

// Opens the count dialog for giving up to `most` of the item, the count
// chosen 1; false, leaving it closed, while its five pictures are missing.
bool openCountDialog(InventoryUi& inventory, Object& giver, Object& receiver, Object& item, int32_t most);

// A press while the count dialog is open: the left button clicks it, any
// other closes it.
Status countDialogPress(InventoryUi& inventory, World& world, bool left, float x, float y);
// Plus, minus, accept or cancel. Accepting moves the chosen count; an
// ammunition stack the receiver cannot be given (no stack name fits) moves
// nothing and is warned about. Errors: those of making the receiver's stack.
Status countDialogClick(InventoryUi& inventory, World& world, float x, float y);

// The button the pointer's release on the screen ends on, when the press
// went down on it too; the close bar closes the screen.
PanelButton panelButton(InventoryUi& inventory, World& world, float x, float y);

} // namespace qm::ui::inventoryUi
