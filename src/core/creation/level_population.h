// Bringing the party's carried objects into a level's World, settling the
// roles Hero and Enemy, and looking up the actors that placements name.
#pragma once

#include "core/objects/host.h"
#include "core/objects/party_carry.h"
#include "core/world/role_sync.h"
#include "platform/result.h"

#include <span>
#include <string_view>

namespace qm {
struct BattleState;
struct Object;
struct World;
}

namespace qm::world {

// Finds or makes each carried object, restores its state and component
// values, re-makes the carried subscriptions, puts heroes made here beside
// the leader, syncs the roles and removes belongings the party no longer
// has. Class and subscription problems are warnings. Errors: OutOfMemory and
// those of the creation hooks, restores and role changes.
Status populateLevel(const PartyCarry& carry, World& world);

// The object of a carried record that the World lacks, with the host a
// carried object is made with: through the archetype resolver's classic
// paths, else by its class (its generated source entered first). None when
// the class cannot be had, after a warning or a counted load problem.
// Errors: OutOfMemory and those of making the object.
Result<Object*> makeCarriedObject(World& world, const CarriedObject& carried);

// An enabled actor of that name; none otherwise, and a name no object has is
// counted in the World's missing names. Errors: OutOfMemory.
Result<Object*> findActor(World& world, std::string_view name);

// The saved variables the object has, and the weapon skills and skill value
// of its host. Errors: OutOfMemory.
Status restoreObjectState(World& world, Object& object, std::span<const SavedVariable> variables,
                          std::span<const WeaponSkill> skills, int32_t skillValue);

} // namespace qm::world
