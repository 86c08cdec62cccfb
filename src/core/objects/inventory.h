// The item queries every subsystem asks of the objects list: which item or
// weapon a holder has in a given place. Items belong to the actor their
// "owner" text names; their "place" says where they are.
#pragma once

#include <cstdint>
#include <span>

namespace qm {
struct Object;
}

namespace qm::inventory {

// Places an item can be in (its "place" variable).
inline constexpr int32_t kInWorld = 0;
inline constexpr int32_t kBackpack = 1;
inline constexpr int32_t kInHand = 11;
inline constexpr int32_t kWorn = 13;
// Where a weapon dropped in a battle lies until someone takes it.
inline constexpr int32_t kLooseInBattle = 200;

// The first item or weapon among `objects` whose "owner" names the holder
// (ASCII case ignored; a missing or non-text owner is the empty name) and
// whose "place" is not 0 and equals `place`; none when there is none. Hidden
// objects are passed over; disabled ones are not.
Object* itemInPlace(std::span<Object* const> objects, const Object& holder, int32_t place);

// The first weapon, in list order, that lies loose: not deleted, with no
// owner (a missing, non-text or empty "owner") and a "place" of 200.
Object* looseWeapon(std::span<Object* const> objects);

} // namespace qm::inventory
