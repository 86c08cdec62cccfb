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
// lane, so the same values (inline below: the model step calls it for every
// four vertices it places).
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

inline Lanes3 lightFour(const LightSet& set, const Lanes3& p, const Lanes3& n)
{
    using lanes::Float4;
    using lanes::Int4;
    using lanes::select;
    using lanes::splat;
    const Float4 zero = splat(0.0f), one = splat(1.0f);
    Lanes3 sum = {splat(set.ambient[0]), splat(set.ambient[1]), splat(set.ambient[2])};
    for (const LayerLight& light : set.lights) {
        const float radiusSquared = light.radius * light.radius;
        if (!(radiusSquared > 0.0f)) continue;
        const Float4 dx = splat(light.x) - p[0], dy = splat(light.y) - p[1], dz = splat(light.z) - p[2];
        const Float4 facing = n[0] * dx + n[1] * dy + n[2] * dz;
        const Float4 distanceSquared = dx * dx + dy * dy + dz * dz;
        const Float4 attenuation = one - distanceSquared / splat(radiusSquared);
        const Int4 lit = (facing > zero) & (distanceSquared > zero) & (attenuation > zero);
        if (lanes::laneBits(lit) == 0) continue;
        const Float4 amount = facing * attenuation / lanes::sqrtOf(distanceSquared);
        sum[0] = select(lit, sum[0] + splat(light.r) * amount, sum[0]);
        sum[1] = select(lit, sum[1] + splat(light.g) * amount, sum[1]);
        sum[2] = select(lit, sum[2] + splat(light.b) * amount, sum[2]);
    }
    const Float4 direct =
        n[0] * splat(kDirectionalLight[0]) + n[1] * splat(kDirectionalLight[1]) + n[2] * splat(kDirectionalLight[2]);
    const Int4 facingLight = direct > zero;
    for (size_t i = 0; i < 3; ++i) {
        sum[i] = select(facingLight, sum[i] + splat(set.directional[i]) * direct, sum[i]);
        sum[i] = lanes::atMostOne(sum[i]);
    }
    return sum;
}

} // namespace qm::layer
