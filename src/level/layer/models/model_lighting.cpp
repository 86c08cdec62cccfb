#include "level/layer/models/model_lighting.h"

#include "core/camera/projection.h"

#include <algorithm>
#include <cmath>

namespace qm::layer {

VertexColour lightVertex(const LightSet& set, const Vector3& p, const Vector3& n)
{
    std::array<float, 3> sum = set.ambient;
    for (const LayerLight& light : set.lights) {
        const float dx = light.x - p[0], dy = light.y - p[1], dz = light.z - p[2];
        const float facing = n[0] * dx + n[1] * dy + n[2] * dz;
        if (!(facing > 0.0f)) continue;
        const float distanceSquared = dx * dx + dy * dy + dz * dz;
        const float radiusSquared = light.radius * light.radius;
        // A zero radius or a vertex on the light itself would divide by zero.
        if (!(radiusSquared > 0.0f) || !(distanceSquared > 0.0f)) continue;
        const float attenuation = 1.0f - distanceSquared / radiusSquared;
        if (!(attenuation > 0.0f)) continue;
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

PicturePosition projectWorld(const Camera& camera, const Vector3& world)
{
    const ProjectedPoint point = projection::project(camera, {world[0], world[1], world[2]});
    return {point.x, point.y, -point.nearness};
}

float heightFactor(const Camera& camera) { return (camera.on & 1) ? camera.focalX / camera.focalY : 1.0f; }

bool facesViewer(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return !(cross > 0.0f);
}

} // namespace qm::layer
