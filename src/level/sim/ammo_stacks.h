// Ammunition a hero picks up joins the stack of the same kind the hero
// already carries.
#pragma once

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

} // namespace qm::level
