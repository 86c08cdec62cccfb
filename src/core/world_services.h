// What the world model asks of subsystems that stand above it: the level
// renderer's weapon-class row of an object, the inventory's item in a place
// and the battle system's hand stance of an actor. Each of those subsystems
// fills its interface; until one does, the World uses the stand-in, which
// finds nothing and changes nothing.
#pragma once

#include "rules/row_types.h"

#include <cstdint>
#include <span>

namespace qm {

struct Object;
struct World;

// Filled by the level renderer.
class AttackZoneRows {
public:
    virtual ~AttackZoneRows() = default;
    // The weapon-class row of the object's "attack_zone" (under the engine's
    // own rules, when above 0) or else of its "class"; none when there is none.
    virtual const rows::WeaponClassRow* attackZoneRow(const Object& object) const = 0;
};

// Filled by the inventory.
class Inventory {
public:
    virtual ~Inventory() = default;
    // Places an item can be in.
    static constexpr int32_t kInHand = 11;
    static constexpr int32_t kWorn = 13;
    // The first enabled item or weapon among `objects` whose "owner" names
    // the holder (ASCII case ignored) and whose "place" is `place`.
    virtual Object* itemInPlace(std::span<Object* const> objects, const Object& holder, int32_t place) const = 0;
};

// Filled by the battle system.
class WeaponStance {
public:
    virtual ~WeaponStance() = default;
    // Sets the actor's hand stance from what it holds (none: empty hands) and
    // restarts its idle animation when the stance changes.
    virtual void updateWeaponStance(World& world, Object& actor, Object* weapon) = 0;
};

struct WorldServices {
    const AttackZoneRows* attackZones;
    const Inventory* inventory;
    WeaponStance* stance;

    // The stand-ins.
    static WorldServices none();
};

} // namespace qm
