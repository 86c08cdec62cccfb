// What happens when a hero reaches an item or an area the player clicked: an
// item is used on it, its examine menu opens, its action runs (a script
// function, a take, a box opening) or its exit is taken. The tick resolves
// the pending walk-to interaction; the input calls the same operations when
// the hero is already in reach. Every script call's and event's error ends
// the operation and is returned; a missing row, variable or function is no
// error and does nothing.
#pragma once

#include "platform/result.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::level {

// Once the pending interaction's hero stands idle: clears it; drops it while
// a scene plays; records the hero as the last acting one (and, unless it
// examines or exits, as the acting hero); then uses the item on the target,
// opens the examine menu, takes the exit or performs the target's action.
Status resolveInteraction(World& world);

// Opens the box's contents window. When the first name of its "itm_1" list
// names no object yet, the contents are made first: its "post_init_box",
// then Item.OnFirstOpen(hero) on it.
Status openContainer(World& world, Object& box, Object& hero);

// The item's "action" row: Item.OnAction(name, hero) may handle it; else a
// call of the item's function of the row's name, a take, or a box opening.
Status runItemAction(World& world, Object& item, Object& hero);

// The area's action n: the exit of a level switch (unless the row is an
// ordinary action there), the contents of a box that opens at once, or
// Area.OnAction(name, hero) and the area's function of the row's name.
Status useAreaAction(World& world, Object& area, Object& hero, uint8_t n);

// The examine menu's dropped rows: bit n for a "use_item_<n>" item that the
// target's Accepts(item, hero) refuses; 0 when no component implements it.
Result<uint16_t> acceptsMask(World& world, Object& target, Object& hero);

// Area.OnUseItem(item, hero) on the area.
Status areaOnUseItem(World& world, Object& area, Object& item, Object& hero);
// Area.OnExit() on the area.
Status areaOnExit(World& world, Object& area);

} // namespace qm::level
