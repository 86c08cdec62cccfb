// Settling the engine roles Hero and Enemy of every object of a World from
// the party and the battle's sides: after a level is populated or restored,
// when a battle changes sides, and when a hero joins or leaves the party.
#pragma once

#include "platform/result.h"

namespace qm {
struct BattleState;
struct World;
}

namespace qm::world {

// Hero and Enemy of every object from the party and the battle's sides; a
// battle won or lost counts as none. Errors: the first of setRole.
Status syncRoles(World& world, BattleState* battle);

} // namespace qm::world
