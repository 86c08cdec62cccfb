// Equipping: a hero takes a weapon in hand or puts armour on; what was in
// that place goes back to the backpack. The attack (a thrown weapon's
// successor) and the console use it.
#pragma once

namespace qm {
struct Object;
struct World;
}

namespace qm::items {

// A weapon goes to the owner's hand, an armour item ("kind" 30) on the
// owner; any other item is left alone. The owner's previous item of that
// place moves to the backpack; "place" keeps each variable's declared kind.
// A weapon then sets the owner's hand stance.
void equip(World& world, Object& owner, Object& item);

} // namespace qm::items
