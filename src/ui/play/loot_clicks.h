// The clicks on the loot window of an opened container: ticking an entry,
// "Take All", "Take Selected" and "Cancel", and the taking of one thing
// into the hero's backpack. The window's layout is the loot dialog's.
#pragma once

#include "platform/sdl/draw_types.h"
#include "ui/state/inventory_ui.h"

#include <cstdint>
#include <span>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui::play {

inline constexpr uint32_t kContentsCapacity = 64;

// The objects still inside the container, relation 1 to 13 in order, at
// most out.size() (and 64). Gives the count.
uint32_t containerContents(World& world, const Object& container, std::span<Object*> out);

// The item goes to the hero's backpack (its "owner" the hero's name, its
// "place" 1), joins the hero's ammunition stack of its kind, and the
// container counts what it still holds in "cnt_itm"; an emptied container's
// "action" becomes 2.
void takeLootItem(World& world, Object& container, Object& item, const Object& hero);

// The release of a click on the open loot window, `scrollX` the view's.
// Nothing unless the World's container window is open.
void lootClick(InventoryUi& inventory, World& world, platform::FPoint point, float scrollX);

} // namespace qm::ui::play
