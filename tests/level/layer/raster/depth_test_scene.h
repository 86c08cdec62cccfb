// A known camera over a flat floor and the depth picture it gives, for the
// depth tests: camera depth = offset − span × value / 65536 by construction.
#pragma once

#include "core/camera/projection.h"
#include "fixtures/depth_fixtures.h"
#include "loaders/graphics/depth_picture.h"
#include "loaders/levels/walk_map.h"

namespace qm::depthScene {

inline constexpr uint32_t kWidth = 640;
inline constexpr uint32_t kHeight = 480;

inline Camera camera() { return fixtures::depthFitCamera(); }

inline float floorDepth(const Camera& c, uint32_t x, uint32_t y)
{
    const WorldPoint point = projection::unproject(c, static_cast<float>(x), static_cast<float>(y), 0.0f);
    return -projection::project(c, point).nearness;
}

// Offset and span that put the floor's depths inside the 16-bit range.
struct Relation {
    float offset = 0.0f;
    float span = 0.0f;
};

inline Relation relation(const Camera& c)
{
    const float nearest = floorDepth(c, kWidth / 2, kHeight - 1);
    const float farthest = floorDepth(c, kWidth / 2, kHeight / 2 + 40);
    return {farthest * 1.05f, (farthest * 1.05f - nearest * 0.95f)};
}

inline DepthPicture picture(const Camera& c, Relation r)
{
    DepthPicture p;
    p.width = kWidth;
    p.height = kHeight;
    p.depths = fixtures::depthPictureFromCamera(kWidth, kHeight, r.offset, r.span,
                                                [&](uint32_t x, uint32_t y) { return floorDepth(c, x, y); });
    return p;
}

// A flat walk map over the picture's lower half, every cell flagged.
inline WalkMap floorMap()
{
    WalkMap map;
    map.width = kWidth / 8;
    map.height = kHeight / 8;
    map.cells.assign(static_cast<size_t>(map.width) * map.height, WalkCell{0, 0});
    for (uint32_t row = map.height / 2 + 6; row < map.height; ++row)
        for (uint32_t column = 0; column < map.width; ++column) map.cells[row * map.width + column].flags = 1;
    return map;
}

} // namespace qm::depthScene
