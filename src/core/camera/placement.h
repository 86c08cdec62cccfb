// Putting an actor into the level: at a point of one of the level's named
// paths (its areas' point lists) or on a tile of the battle grid. Both set
// "x", "y", "z" and "angle" and mark the actor placed.
#pragma once

#include "script/values/value.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::world {

// Mode 1 takes the floor height from the battle grid's heights. A path or
// point that does not exist leaves the actor, its queue included, as it was.
void placeAtPathPoint(World& world, Object& object, std::string_view path, int64_t point, int32_t mode);

// Column, row and direction (eighths of a turn); nothing without a battle grid.
void placeOnTile(World& world, Object& object, float column, float row, float direction);

// The same from script values (column, row and an optional direction), each
// converted as an object variable's integer; fewer than two do nothing.
void placeOnTileByValues(World& world, Object& object, std::span<const Value> values);

// The world point at the centre of the square of `footprint` tiles a side
// whose first tile is (column, row), on the grid's floor; none without a
// battle grid.
std::optional<std::array<float, 3>> squareCentre(const World& world, int32_t column, int32_t row, uint32_t footprint);

} // namespace qm::world
