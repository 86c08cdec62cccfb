/*
 * Sums the light that reaches model vertices and gives the height factor for a camera. The list
 * form takes vertices in fours through lightFour and hands the last one to three to lightVertex,
 * so the two must keep the same tests and arithmetic, or a vertex's colour would depend on its
 * place in the list.
 */
#include "level/layer/models/model_lighting.h"

#include "level/layer/raster/raster_lanes.h"

#include <algorithm>
#include <cmath>

namespace qm::layer {

VertexColour lightVertex(const LightSet& set, const Vector3& p, const Vector3& n)
{
    std::array<float, 3> sum = set.ambient;
    for (const LayerLight& light : set.lights) {
        const float dx = light.x - p[0], dy = light.y - p[1], dz = light.z - p[2];
        const float facing = n[0] * dx + n[1] * dy + n[2] * dz;
        // The negated test skips a NaN as well as a light behind the surface.
        if (!(facing > 0.0f)) continue;
        const float distanceSquared = dx * dx + dy * dy + dz * dz;
        const float radiusSquared = light.radius * light.radius;
        // A zero radius or a vertex on the light itself would divide by zero.
        if (!(radiusSquared > 0.0f) || !(distanceSquared > 0.0f)) continue;
        const float attenuation = 1.0f - distanceSquared / radiusSquared;
        if (!(attenuation > 0.0f)) continue;
        // facing still carries the distance, so dividing by it leaves the cosine. A light of
        // radius 10 straight along a unit normal at distance 5 gives 5 × 0.75 / 5 = 0.75 of its
        // colour.
        const float amount = facing * attenuation / std::sqrt(distanceSquared);
        sum[0] += light.r * amount;
        sum[1] += light.g * amount;
        sum[2] += light.b * amount;
    }
    const float direct = n[0] * kDirectionalLight[0] + n[1] * kDirectionalLight[1] + n[2] * kDirectionalLight[2];
    if (direct > 0.0f)
        for (size_t i = 0; i < 3; ++i) sum[i] += set.directional[i] * direct;
    for (float& channel : sum) channel = std::isnan(channel) ? 1.0f : std::min(channel, 1.0f);
    return {sum[0], sum[1], sum[2]};
}

void lightVertices(const LightSet& set, std::span<const Vector3> positions, std::span<const Vector3> normals,
                   std::span<VertexColour> colours)
{
    using lanes::Float4;
    const size_t count = std::min({positions.size(), normals.size(), colours.size()});
    size_t v = 0;
    for (; v + 4 <= count; v += 4) {
        const auto column = [&](std::span<const Vector3> list, size_t axis) {
            return Float4{list[v][axis], list[v + 1][axis], list[v + 2][axis], list[v + 3][axis]};
        };
        const Lanes3 sum = lightFour(set, {column(positions, 0), column(positions, 1), column(positions, 2)},
                                     {column(normals, 0), column(normals, 1), column(normals, 2)});
        for (size_t lane = 0; lane < 4; ++lane) colours[v + lane] = {sum[0][lane], sum[1][lane], sum[2][lane]};
    }
    // With 10 vertices the loop above ends at v = 8, leaving 8 and 9 for this one.
    for (; v < count; ++v) colours[v] = lightVertex(set, positions[v], normals[v]);
}

float heightFactor(const Camera& camera) { return (camera.on & 1) ? camera.focalX / camera.focalY : 1.0f; }

} // namespace qm::layer
