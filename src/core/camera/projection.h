// Level picture points from world positions and back: the perspective
// camera when the level has one, else the fixed 30-degree view. Pure
// functions of their inputs; none allocates or fails.
#pragma once

#include "core/world/camera.h"
#include "core/objects/object_vars.h"

#include <algorithm>
#include <array>
#include <cmath>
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

// Drawing loops call these two for every vertex: they are inline below.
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
// The world point of grid coordinates (a + 0.5 for a tile's centre) at the
// grid's own height.
WorldPoint gridPoint(const LevelGrid& grid, float a, float b);
// The same, lowered or raised by the level's GridFloor row.
WorldPoint tileToWorld(rules::RulesState& rules, std::string_view levelName, const LevelGrid& grid, float a,
                       float b);

namespace detail {

// The fixed view: an oblique 30-degree projection with heights squeezed.
inline constexpr float kCos30 = 0.8660254f;
inline constexpr float kSin30 = 0.5f;
inline constexpr float kVerticalRatio = 1.4121f;
inline constexpr float kNearestDepth = 1e-4f;
inline constexpr float kParallelRay = 1e-6f;

inline float dot(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace detail

inline ProjectedPoint project(const Camera& camera, WorldPoint point)
{
    if (camera.on & 1) {
        const float s = camera.scale;
        const std::array<float, 3> d{point.x * s - camera.eye[0], point.z * s - camera.eye[1],
                                     point.y * s - camera.eye[2]};
        const float depth = std::max(detail::dot(camera.forward, d), detail::kNearestDepth);
        return {camera.centre[0] + camera.focalX * detail::dot(camera.right, d) / depth,
                camera.centre[1] - camera.focalY * detail::dot(camera.up, d) / depth, -depth};
    }
    const float along = point.y * detail::kCos30 + point.x * detail::kSin30;
    return {point.x * detail::kCos30 - point.y * detail::kSin30, (along - point.z) / detail::kVerticalRatio,
            (along + point.z) / detail::kVerticalRatio};
}

inline WorldPoint unproject(const Camera& camera, float pictureX, float pictureY, float height)
{
    if (camera.on & 1) {
        const float s = camera.scale;
        const float u = (pictureX - camera.centre[0]) / camera.focalX;
        const float v = (camera.centre[1] - pictureY) / camera.focalY;
        std::array<float, 3> ray{};
        for (int i = 0; i < 3; ++i) ray[i] = camera.forward[i] + u * camera.right[i] + v * camera.up[i];
        const float t = std::fabs(ray[1]) > detail::kParallelRay ? (height * s + camera.floorZ - camera.eye[1]) / ray[1] : 0.0f;
        std::array<float, 3> p{};
        for (int i = 0; i < 3; ++i) p[i] = camera.eye[i] + t * ray[i];
        return {p[0] / s, p[2] / s, p[1] / s};
    }
    const float q = pictureY * detail::kVerticalRatio + height;
    return {pictureX * detail::kCos30 + q * detail::kSin30, q * detail::kCos30 - pictureX * detail::kSin30, height};
}

} // namespace projection
} // namespace qm
