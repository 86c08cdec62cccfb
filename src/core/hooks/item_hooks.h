// The script hooks that may take over a hero's use of an item: the item's own
// Item.OnUse, then the game object's Game.OnItemUse. The battle, the
// inventory and the world's walk-to interaction ask before the built-in use.
#pragma once

#include "platform/result.h"

namespace qm {
struct Object;
struct World;
}

namespace qm::natives {

// Raises Item.OnUse(user, target) on the item (target nil when none); when
// no handler took the use, Game.OnItemUse(user, item, target) on the World's
// game object, if it has one. True when a handler answered a true value (a
// number other than 0, a non-empty string, true, an object, a list or a
// record): the caller then skips the built-in use. Errors: those the events
// pass up (OutOfMemory).
Result<bool> itemOnUse(World& world, Object& user, Object& item, Object* target);

// Whether `from` may hand the item to `to`: never to itself, never when
// either carries the NoHands mark, in a battle only between two fighters at
// most one tile apart in a straight line; then the item's Item.CanGive(from,
// to) may veto (a failed call or no answer allows it).
bool itemCanGive(World& world, Object& item, Object& from, Object& to);

} // namespace qm::natives
