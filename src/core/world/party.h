// The party the player leads, the weapons an object owns, and the hand
// stance actors take from what they hold.
#pragma once

#include "core/objects/host.h"
#include "script/runtime/object.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm {
struct World;
}

namespace qm::rules {
class RulesState;
}

namespace qm::world {

inline constexpr uint32_t kPartyCapacity = 12;
inline constexpr uint32_t kOwnedWeaponsCapacity = 16;

struct Party {
    std::array<Object*, kPartyCapacity> members{};
    uint32_t count = 0;

    std::span<Object* const> objects() const { return {members.data(), count}; }
};

// The first party_max Value row's value held to 3 to 12; 6 without one.
uint32_t partyLimit(const rules::RulesState& rules);

// A hero that may join the party: an actor whose hero flags are exactly 1
// and that is not deleted.
inline bool isPartyHero(const Object& object)
{
    return object.host && object.host->kind == HostKind::Actor && object.host->heroFlags == 1 &&
           (object.host->deleted & 1) == 0;
}

// Up to the party limit, each hero once: first the heroes the Campaign row's
// party order names (commas and blanks between names; unknown names and
// non-heroes passed over), then the other heroes in creation order.
Party party(World& world);

// The weapons among `objects`, in order, that are not deleted, have an
// attack-zone row (under `rules`) and whose "owner" text names `owner` (ASCII case ignored).
// Fills at most 16 of `out`; later matches are passed over. Gives how many.
uint32_t weaponsOwnedBy(const rules::RulesState& rules, std::span<Object* const> objects, const Object& owner,
                        std::span<Object*, kOwnedWeaponsCapacity> out);

// Hands every actor's item in hand to the battle system's stance update:
// on a combat level every hero (with its weapon or none) and every other
// actor that holds a weapon with a mesh; elsewhere only actors whose hero
// byte is 1.
void updateHeldWeaponStances(World& world);

} // namespace qm::world
