/*
 * Checks the fit that turns a depth picture's 16-bit values into camera depths. Walkable cells
 * give floor points, each point is projected into the picture to pair its depth with the value
 * found there, and a line through the pairs gives offset, span and tolerance. Some tests build the
 * picture from a known relation and expect it back; others place a few points by hand to reach the
 * cases where no fit may come out.
 */
#include "level/layer/raster/depth_fit.h"

#include "depth_test_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qm {
namespace {

// `samplePoints` fills a span of the caller's and returns how many points it wrote, so the vector
// starts at the largest size and is cut to that count.
std::vector<WorldPoint> depthFloorSamples(const Camera& camera, const WalkMap& map)
{
    std::vector<WorldPoint> points(depthFit::kMaxSamples);
    points.resize(depthFit::samplePoints(&map, camera, points));
    return points;
}

TEST(DepthFit, RecoversOffsetAndSpanOfAKnownCamera)
{
    const Camera camera = depthScene::camera();
    const depthScene::Relation known = depthScene::relation(camera);
    const DepthPicture picture = depthScene::picture(camera, known);
    const std::vector<WorldPoint> points = depthFloorSamples(camera, depthScene::floorMap());
    ASSERT_GT(points.size(), 100u);

    const depthFit::Fit fit = depthFit::solve(camera, points, picture);
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.offset, known.offset, 1e-3 * known.offset);
    EXPECT_NEAR(fit.span, known.span, 1e-3 * known.span);
    // The tolerance has a floor of 256 of the 65536 value steps, which is 1/256 of the span; the
    // factor 0.999 leaves room for rounding.
    EXPECT_GE(fit.tolerance, 256.0f * fit.span / 65536.0f * 0.999f);
}

TEST(DepthFit, SamplesEveryOtherFlaggedCell)
{
    WalkMap map;
    map.width = 4;
    map.height = 3;
    map.cells.assign(12, WalkCell{0, 1});
    Camera fixedView;  // off: the inverse of the fixed view
    std::vector<WorldPoint> points(16);
    ASSERT_EQ(depthFit::samplePoints(&map, fixedView, points), 4u);  // (0,0) (2,0) (0,2) (2,2)
    // The second point is cell (2, 0). Its pixel (20, 4) fits cells of 8 pixels sampled at their
    // middle: 2 * 8 + 4 and 0 * 8 + 4.
    const WorldPoint expected = projection::unproject(fixedView, 20.0f, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(points[1].x, expected.x);
    EXPECT_FLOAT_EQ(points[1].y, expected.y);
    EXPECT_EQ(depthFit::samplePoints(nullptr, fixedView, points), 0u);
    // With room for two of the four points, the sampling stops at the end of the span.
    std::vector<WorldPoint> two(2);
    EXPECT_EQ(depthFit::samplePoints(&map, fixedView, two), 2u);
}

TEST(DepthFit, FlaggedCellsOnlyInOddRowsOrColumnsGiveNoFit)
{
    const Camera camera = depthScene::camera();
    const DepthPicture picture = depthScene::picture(camera, depthScene::relation(camera));
    WalkMap map = depthScene::floorMap();
    for (uint32_t row = 0; row < map.height; ++row)
        for (uint32_t column = 0; column < map.width; ++column)
            if (row % 2 == 0 && column % 2 == 0) map.cells[row * map.width + column].flags = 0;
    // Plenty of cells are still flagged, but none in an even row and an even column, where the
    // sampling looks.
    const std::vector<WorldPoint> points = depthFloorSamples(camera, map);
    EXPECT_TRUE(points.empty());
    EXPECT_FALSE(depthFit::solve(camera, points, picture).valid);
}

// Five points, each projected onto its own pixel of a small picture.
struct DepthFivePoints {
    Camera camera;
    DepthPicture picture;
    std::vector<WorldPoint> points;
};

// Makes one point for each value, so the count need not be five. Point `i` lies at pixel (100 +
// 40i, 300 + 25i): the fifth is at (260, 400).
DepthFivePoints depthFivePoints(const std::vector<uint16_t>& values, bool lastOutside)
{
    DepthFivePoints scene{depthScene::camera(), {}, {}};
    scene.picture.width = depthScene::kWidth;
    scene.picture.height = depthScene::kHeight;
    scene.picture.depths.assign(size_t{depthScene::kWidth} * depthScene::kHeight, 0);
    for (size_t i = 0; i < values.size(); ++i) {
        const float x = 100.0f + 40.0f * static_cast<float>(i);
        const float y = 300.0f + 25.0f * static_cast<float>(i);
        // Half a pixel is added to aim at the pixel's middle, so that rounding on the way to the
        // world and back cannot land on a neighbour.
        scene.points.push_back(projection::unproject(scene.camera, x + 0.5f, y + 0.5f, 0.0f));
        scene.picture.depths[static_cast<size_t>(y) * depthScene::kWidth + static_cast<size_t>(x)] = values[i];
    }
    // Moves the last point left of the picture. Its value stays in the picture but is no longer
    // hit, which leaves one hit fewer.
    if (lastOutside) scene.points.back() = projection::unproject(scene.camera, -50.0f, 300.0f, 0.0f);
    return scene;
}

TEST(DepthFit, EdgeCases)
{
    struct Row {
        const char* name;
        std::vector<uint16_t> values;  // larger values for nearer points (lower rows) fit
        bool lastOutside;
        bool valid;
    };
    // A fit needs five hits, at least two different values among them to give a slope, and values
    // that fall as depth grows.
    const Row rows[] = {
        {"five hits at distinct values", {1000, 9000, 17000, 25000, 33000}, false, true},
        {"five hits at one value", {7000, 7000, 7000, 7000, 7000}, false, false},
        {"a point outside does not count", {1000, 9000, 17000, 25000, 33000}, true, false},
        {"values growing with depth", {33000, 25000, 17000, 9000, 1000}, false, false},
        {"four points", {1000, 9000, 17000, 25000}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DepthFivePoints scene = depthFivePoints(row.values, row.lastOutside);
        const depthFit::Fit fit = depthFit::solve(scene.camera, scene.points, scene.picture);
        EXPECT_EQ(fit.valid, row.valid);
        if (!row.valid) {
            // A refused fit equals a default one, so no half-computed offset or span is left for a
            // caller to pick up.
            EXPECT_EQ(fit, depthFit::Fit{});
        }
    }
}

TEST(DepthFit, FewHitsTakeTheLargestResidualAsTolerance)
{
    // The first six values rise evenly by 8000; the seventh drops to 20000, so the line cannot
    // meet all the points and a clear residual remains.
    const DepthFivePoints scene = depthFivePoints({1000, 9000, 17000, 25000, 33000, 41000, 20000}, false);
    const depthFit::Fit fit = depthFit::solve(scene.camera, scene.points, scene.picture);
    ASSERT_TRUE(fit.valid);
    // The span stretches over 65536 values, and the slope is negative because larger values are
    // nearer.
    const float slope = -fit.span / 65536.0f;
    float largest = 0.0f;
    for (const WorldPoint& point : scene.points) {
        const depthFit::Sample s = depthFit::projectSample(scene.camera, point, scene.picture);
        ASSERT_TRUE(s.hit);
        largest = std::max(largest, std::fabs(s.depth - (static_cast<float>(s.value) * slope + fit.offset)));
    }
    // `-256.0f * slope` is the positive floor, which applies when the residuals are smaller.
    EXPECT_NEAR(fit.tolerance, std::max(largest, -256.0f * slope), 1e-3f * largest);
}

TEST(DepthFit, ProjectSampleMissesOutsideAndOnNaN)
{
    const Camera camera = depthScene::camera();
    DepthPicture picture;
    picture.width = 4;
    picture.height = 4;
    picture.depths.assign(16, 9);
    EXPECT_FALSE(depthFit::projectSample(camera, {NAN, 0.0f, 0.0f}, picture).hit);
    // Pixel (300, 300) is outside the 4 by 4 picture.
    EXPECT_FALSE(depthFit::projectSample(camera, projection::unproject(camera, 300.0f, 300.0f, 0.0f), picture).hit);
    const depthFit::Sample inside = depthFit::projectSample(camera, projection::unproject(camera, 2.5f, 300.0f, 0.0f),
                                                            DepthPicture{std::vector<uint16_t>(640 * 480, 9), 640, 480});
    EXPECT_TRUE(inside.hit);
    EXPECT_EQ(inside.value, 9);
}

TEST(DepthFit, RobustToleranceIsTheNinetiethPercentileOfInliers)
{
    const Camera camera = depthScene::camera();
    const depthScene::Relation known = depthScene::relation(camera);
    const DepthPicture picture = depthScene::picture(camera, known);
    const std::vector<WorldPoint> points = depthFloorSamples(camera, depthScene::floorMap());
    // A relation off by a fixed depth gives that depth as every residual.
    const float shift = known.span / 50.0f;
    // The shift is 0.02 of the span, well above the floor of about 0.004, so the floor cannot hide
    // the residual being measured.
    const depthFit::Tolerance t = depthFit::robustTolerance(camera, points, picture, known.offset + shift, known.span);
    ASSERT_TRUE(t.present);
    EXPECT_NEAR(t.value, shift, shift * 0.05f);
    // Fewer than 5 hits: none.
    EXPECT_FALSE(depthFit::robustTolerance(camera, std::span(points).first(4), picture, known.offset, known.span).present);
    // The floor of 256 units of value.
    const depthFit::Tolerance exact = depthFit::robustTolerance(camera, points, picture, known.offset, known.span);
    EXPECT_GE(exact.value, 256.0f * known.span / 65536.0f);
}

TEST(DepthFit, DepthRangeWithoutALevelIsAbsent)
{
    // Without a level the value must be 0 as well as marked absent.
    const depthFit::DepthRange range = depthFit::depthRange(nullptr);
    EXPECT_FALSE(range.present);
    EXPECT_EQ(range.value, 0.0f);
}

} // namespace
} // namespace qm
