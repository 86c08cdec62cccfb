// Ammunition a hero picks up joins the stack of the same kind the hero
// already carries; a holder's stack of an ammunition is found or made.
#pragma once

#include "core/world/world_services.h"
#include "platform/result.h"

#include <cstddef>

namespace qm {
struct Object;
struct World;
}

namespace qm::level {

// For an ammunition stack ("kind" 10, not deleted) whose "owner" names a
// hero: the first earlier object of the objects list that is an item or
// weapon, not deleted, of kind 10, with the same "classic_id" and the same
// owner (ASCII case ignored) takes its "count" (the sum's low 32 bits,
// written keeping the variable's kind), and the item is deleted and
// disabled. Nothing changes otherwise.
void mergeAmmo(World& world, Object& item);

inline constexpr size_t kStackNameCapacity = 96;

// The holder's stack of the ammunition's classic id: the first item or
// weapon, not hidden, of kind 10 with that id whose "owner" names the
// holder (ASCII case ignored). Otherwise a new item of the ammunition's
// class owned by the holder (place 1) with a count of 0, named
// "<holder>_am_<id>"; when another object has that name, the first free of
// "<name>_2", "<name>_3", ... None when no name fits in 96 bytes (or the
// class makes nothing). Errors: those of making the item.
Result<Object*> ammoStackFor(World& world, Object& holder, Object& ammunition);

// The World's seam over the function above.
AmmoStacks& inventoryAmmoStacks();

} // namespace qm::level
