// Turning fighters: an actor turning to an angle (with its stepping
// animation for a wide turn), a fighter facing a tile of the grid, and the
// pair of weapons a double strike uses.
#pragma once

#include "battle/rules/battle_grid.h"
#include "core/objects/host.h"

namespace qm {
struct Object;
struct World;
}

namespace qm::battle {

inline constexpr float kTurnDone = 0.0001f;      // radians: closer than this the angle is written at once
inline constexpr float kSteppingTurn = 0.1f;     // radians: a wider turn steps
inline constexpr size_t kMaxWeaponPairs = 16;

// Turns the actor to `angle` (radians). Within 0.0001 of its "angle" the
// angle is written at once (kept a float in a float variable, truncated in
// an int one) and any turn ends; otherwise the actor turns toward it, and a
// turn wider than 0.1 starts the looping "stepping" animation when the
// actor has one, its animation has played to its end and it was not
// turning already; it goes back to its idles when the turn is done.
void turnTo(ActorState& state, Object& object, float angle, bool engineRules);

// Turns the fighter's actor from the centre of its footprint toward the
// centre of `target`. Nothing unless the grid is placed in the world and
// the fighter's object is an actor.
void faceTile(World& world, const BattleFighter& fighter, Tile target);

struct WeaponPair {
    Object* first = nullptr;
    Object* second = nullptr;
    bool found = false;
};

// The weapons of the fighter's next double strike: the pair at `pairCount`
// of the "pairs" [[a, b], ...] of its Pairs mark (at most 16, up to the
// first item that is not a two-item list), each the last of its usable
// weapons with that "classic_id". No pair when the fighter has used up its
// pairs, or when any listed weapon is not among its usable weapons.
WeaponPair weaponPair(World& world, const BattleFighter& fighter);

} // namespace qm::battle
