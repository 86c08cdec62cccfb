// Shadow triangles as a frame's actors cast them into the mask: mostly a few
// texels across, with slivers about the sizes where the mask job changes how
// it treats a triangle, corners on and a hair beside texel centres, and
// triangles reaching past the mask's sides.
#pragma once

#include "level/layer/raster/layer_target.h"

#include <cmath>
#include <random>
#include <vector>

namespace qm::layer {

inline std::vector<ShadowTriangle> smallShadowTriangles(std::mt19937& random, size_t count)
{
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    // A value, or a hair either side of it.
    const auto nudged = [&](float value) {
        const uint32_t pick = random() % 3;
        return pick == 0 ? value : std::nextafter(value, pick == 1 ? -1e9f : 1e9f);
    };
    std::vector<ShadowTriangle> triangles(count);
    for (ShadowTriangle& tri : triangles) {
        auto& p = tri.points;
        const float x = uniform(-6.0f, 518.0f), y = uniform(-6.0f, 518.0f);
        switch (random() % 6) {
        case 0: {  // a few texels across
            const float size = uniform(0.2f, 4.0f);
            for (size_t i = 0; i < 6; i += 2) {
                p[i] = x + size * uniform(-1.0f, 1.0f);
                p[i + 1] = y + size * uniform(-1.0f, 1.0f);
            }
            break;
        }
        case 1: {  // 8 texels wide and high, or a hair more
            const float wide = nudged(8.0f), high = nudged(8.0f);
            p = {x, y, x + wide, y + uniform(0.0f, high), x + uniform(0.0f, wide), y + high};
            break;
        }
        case 2: {  // a sliver whose doubled area lies about 2^-10, 1e-6 or 2^-8
            const float angle = uniform(0.0f, 6.2831853f), length = uniform(0.5f, 8.0f);
            const float dx = std::cos(angle), dy = std::sin(angle);
            const float areas[] = {0x1p-10f, 1e-6f, 0x1p-8f, 0.05f};
            const float area = areas[random() % 4] * uniform(0.8f, 1.25f);
            const float along = uniform(-0.5f, 1.5f), off = area / length;
            p = {x, y, x + dx * length, y + dy * length, x + dx * length * along - dy * off, y + dy * length * along + dx * off};
            break;
        }
        case 3:  // corners on texel centres or a hair beside them
            for (size_t i = 0; i < 6; ++i) p[i] = nudged(std::floor((i % 2 == 0 ? x : y) + uniform(-3.0f, 3.0f)) + 0.5f);
            break;
        case 4:  // corners on whole and half texels: edges through centres
            for (size_t i = 0; i < 6; ++i) p[i] = std::floor(2.0f * ((i % 2 == 0 ? x : y) + uniform(-3.0f, 3.0f))) * 0.5f;
            break;
        default: {  // tiny
            const float size = uniform(0.01f, 0.3f);
            for (size_t i = 0; i < 6; i += 2) {
                p[i] = x + size * uniform(-1.0f, 1.0f);
                p[i + 1] = y + size * uniform(-1.0f, 1.0f);
            }
            break;
        }
        }
    }
    return triangles;
}

} // namespace qm::layer
