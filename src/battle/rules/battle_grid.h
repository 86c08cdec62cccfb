// The small operations every battle step uses: where a fighter stands in
// the world, marking its footprint, the weapon it attacks with, turning it
// to its nearest opponent, its walk range, and the battle's teardown.
#pragma once

#include "core/world/battle_state.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qm {
struct World;
}

namespace qm::battle {

using Tile = std::array<int32_t, 2>;  // column, row

// The footprint a fighter object asks for with its "footprint_tiles":
// 1 below 4, 2 below 9, else 3.
uint32_t footprintOf(int32_t footprintTiles);

// Writes `value` into every cell of the n × n square from `tile`; cells off
// the grid are skipped, n = 0 writes nothing.
void fillFootprint(BattleState& battle, Tile tile, uint32_t footprint, uint16_t value);

// The world point of a fighter of footprint n on the tile: the centre of
// its square on the placed grid; none while the grid placement is unknown.
std::optional<std::array<float, 3>> tilePoint(const World& world, Tile tile, uint32_t footprint);

// Writes the fighter's tile point into its object's "x", "y", "z"; nothing
// while the grid placement is unknown.
void placeObject(World& world, const BattleFighter& fighter);

// The weapon the fighter attacks with: a hero's hand weapon, else its first
// loose party weapon without an owner; otherwise (and for every other side)
// the usable weapon whose attack zone has the most steps, the first of
// equal counts; none without usable weapons.
Object* pickWeapon(World& world, const BattleFighter& fighter);

// Turns the fighter where its stand hook says, else to the nearest fighter
// of another side that is neither neutral nor lifted, snapped to a quarter
// turn of the grid (an exact eighth goes to the lower one). `animate` turns
// the actor; otherwise its "angle" is written.
void faceNearestFoe(BattleState& battle, World& world, uint16_t fighter, bool animate);

// The walk range this turn: the hook's override when set, else "walk_range".
int32_t walkRange(const BattleFighter& fighter);
// A hero's walk bonus from its fighter rows; 0 for every other side.
int32_t walkBonus(World& world, const BattleFighter& fighter);
// walkRange + walkBonus − walkSpent.
float walkLeft(World& world, const BattleFighter& fighter);

// Frees every list and map of the battle and leaves it inactive.
void deinit(BattleState& battle);

// The object's name for log lines ("" without an object).
std::string_view nameOf(const BattleFighter& fighter);

} // namespace qm::battle
