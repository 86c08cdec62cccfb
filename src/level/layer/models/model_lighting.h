// How a model vertex is lit, projected and kept: the per-vertex light sum of
// the frame's lights, ambient and directional colour, the fixed-view or
// camera projection into level-picture points with their depth key, and the
// back-face test on the screen. Pure functions: no allocation, no state.
#pragma once

#include "core/camera/projection.h"
#include "core/world/camera.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_lanes.h"

#include <array>
#include <span>

namespace qm::layer {

using Vector3 = std::array<float, 3>;

// The direction of the level's directional light in world (x, y, z).
inline constexpr Vector3 kDirectionalLight{0.79555726f, 0.23866719f, 0.5568901f};

struct LightSet {
    std::span<const LayerLight> lights;
    Vector3 ambient{};
    Vector3 directional{};

    static LightSet of(const LayerTarget& target) { return {target.lights, target.ambient, target.directional}; }
};

// The colour of a vertex at world position p with world normal n (unit or
// zero). A light of radius 0 or one exactly at the vertex adds nothing; each
// channel is at most 1, and a NaN channel is 1.
VertexColour lightVertex(const LightSet& lights, const Vector3& position, const Vector3& normal);

// Four vertices' (x, y, z) or colours (r, g, b), one vertex a lane.
using Lanes3 = std::array<lanes::Float4, 3>;

// lightVertex of four vertices, one a lane, with the same operations per
// lane, so the same values.
Lanes3 lightFour(const LightSet& lights, const Lanes3& positions, const Lanes3& normals);

// lightVertex of each position with its normal into `colours` (the shortest
// of the three lists), four vertices at a time through lightFour.
void lightVertices(const LightSet& lights, std::span<const Vector3> positions, std::span<const Vector3> normals,
                   std::span<VertexColour> colours);

// A world point as the layer sees it: level-picture x, y and the depth key
// (smaller is nearer): the camera depth (at least 1e-4) under the 3D camera,
// else the fixed view's key.
struct PicturePosition {
    float x = 0.0f;
    float y = 0.0f;
    float key = 0.0f;
};
inline PicturePosition projectWorld(const Camera& camera, const Vector3& world)
{
    const ProjectedPoint point = projection::project(camera, {world[0], world[1], world[2]});
    return {point.x, point.y, -point.nearness};
}

// projectWorld of four world points, one a lane: x, y and the key.
inline Lanes3 projectFour(const Camera& camera, const Lanes3& world)
{
    using lanes::splat;
    if (camera.on & 1) {
        Lanes3 out;
        for (int lane = 0; lane < 4; ++lane) {
            const PicturePosition at = projectWorld(camera, {world[0][lane], world[1][lane], world[2][lane]});
            out[0][lane] = at.x;
            out[1][lane] = at.y;
            out[2][lane] = at.key;
        }
        return out;
    }
    // The fixed view's operations, as projection::project does them.
    namespace view = projection::detail;
    const lanes::Float4 along = world[1] * splat(view::kCos30) + world[0] * splat(view::kSin30);
    return {world[0] * splat(view::kCos30) - world[1] * splat(view::kSin30),
            (along - world[2]) / splat(view::kVerticalRatio), -((along + world[2]) / splat(view::kVerticalRatio))};
}

// The height factor of model heights: focalX / focalY under the 3D camera, else 1.
float heightFactor(const Camera& camera);

// Whether a triangle of screen points (x right, y down) faces the viewer:
// counter-clockwise on the screen, collinear, or not a number.
inline bool facesViewer(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return !(cross > 0.0f);
}

} // namespace qm::layer
