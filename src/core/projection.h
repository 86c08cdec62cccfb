// Level picture points from world positions and back: the perspective
// camera when the level has one, else the fixed 30-degree view. Pure
// functions of their inputs; none allocates or fails.
#pragma once

#include "core/camera.h"
#include "core/object_vars.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

struct LevelGrid;
struct WalkMap;
struct World;

namespace rules {
class RulesState;
}

// "x", "y" (the floor plane) and "z" (the height) of the world.
using WorldPoint = objectVars::Position;

struct PicturePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A picture point with how near it is to the eye: a larger key is nearer.
struct ProjectedPoint {
    float x = 0.0f;
    float y = 0.0f;
    float nearness = 0.0f;
};

struct Tile {
    uint32_t column = 0;
    uint32_t row = 0;
    friend bool operator==(const Tile&, const Tile&) = default;
};

namespace projection {

ProjectedPoint project(const Camera& camera, WorldPoint point);
// The world point under a picture point at height `height` above the floor.
WorldPoint unproject(const Camera& camera, float pictureX, float pictureY, float height);

// The object's "actor_scale" when it is a number above 0 (a text is parsed),
// else 0.15; also for no object.
float actorScale(const Object* object);

PicturePoint projectObject(const World& world, const Object& object);
// The point raised by 160 times the level object's actor scale.
PicturePoint projectRaisedPoint(const World& world, WorldPoint point);

// The height of the walk-map cell under a picture point (8 x 8 pixels a
// cell); 0 outside the map.
float sampleHeight(const WalkMap& grid, float pictureX, float pictureY);
// The floor under a picture point: on the battle walk map when asked for and
// present, else on the level walk map, else at height 0.
WorldPoint screenToFloor(const World& world, bool battle, float pictureX, float pictureY);
WorldPoint screenToFloorOnGrid(const World& world, const WalkMap& grid, float pictureX, float pictureY);
// The battle grid tile under a picture point, when the level has a grid and
// the point falls on it.
std::optional<Tile> screenToTile(const World& world, float pictureX, float pictureY);
// The world point of grid coordinates (a + 0.5 for a tile's centre), lowered
// or raised by the level's GridFloor row.
WorldPoint tileToWorld(rules::RulesState& rules, std::string_view levelName, const LevelGrid& grid, float a,
                       float b);

} // namespace projection
} // namespace qm
