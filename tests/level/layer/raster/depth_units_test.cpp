// The background's keys are in the units of the keys the layer gives a model's
// points: a point at the background surface's own height, seen at the same
// pixel, has the background's key; a lower point lies behind it.
#include "level/layer/raster/depth_keys.h"

#include "depth_test_scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::layer {
namespace {

TEST(DepthUnits, FixedViewKeysMatchProjectedHeights)
{
    const DepthMode mode = DepthMode::fixedView({200.0f, 29000.0f, 0.0f});
    const Camera fixedView;
    const float heights[] = {0.0f, 7.0f, 13.0f, 200.0f};
    for (float height : heights) {
        // The picture value whose surface stands at `height`.
        const float value = 29000.0f - height / 200.0f * 29000.0f;
        for (float row : {0.0f, 120.0f, 479.0f}) {
            const WorldPoint surface = projection::unproject(fixedView, 300.0f, row, height);
            const ProjectedPoint seen = projection::project(fixedView, surface);
            EXPECT_NEAR(seen.y, row, 1e-3f);
            EXPECT_NEAR(-seen.nearness, fixedViewKey(mode, row, value), 2e-3f * (1.0f + row)) << height << " " << row;
            // One unit lower at the same pixel: behind the surface (a larger key).
            const WorldPoint lower = projection::unproject(fixedView, 300.0f, row, height - 1.0f);
            EXPECT_GT(-projection::project(fixedView, lower).nearness, fixedViewKey(mode, row, value));
        }
    }
}

TEST(DepthUnits, CameraKeysBoundTheFloorWithinTheTolerance)
{
    const Camera camera = depthScene::camera();
    const depthScene::Relation known = depthScene::relation(camera);
    const DepthPicture picture = depthScene::picture(camera, known);
    const DepthMode mode = DepthMode::camera(known.offset, known.span, 256.0f * known.span / 65536.0f);
    std::vector<float> keys(size_t{depthScene::kWidth} * depthScene::kHeight);
    BackgroundKeysCache cache;
    backgroundKeys({keys, depthScene::kWidth, depthScene::kWidth, depthScene::kHeight}, 0.0f, 0.0f, mode, &picture, cache);
    // On the floor a point is never hidden; a point a little below the floor is.
    for (uint32_t y = 300; y < depthScene::kHeight; y += 37) {
        for (uint32_t x = 0; x < depthScene::kWidth; x += 53) {
            const float key = keys[size_t{y} * depthScene::kWidth + x];
            const float onFloor = depthScene::floorDepth(camera, x, y);
            EXPECT_LE(onFloor, key) << x << "," << y;
            const WorldPoint below = projection::unproject(camera, static_cast<float>(x), static_cast<float>(y), -30.0f);
            EXPECT_GT(-projection::project(camera, below).nearness, key) << x << "," << y;
        }
    }
}

} // namespace
} // namespace qm::layer
