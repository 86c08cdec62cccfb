/*
 * Checks how skinned vertices are projected from a light onto an actor's floor and then darken the
 * picture. CastScene runs the steps in order: pose, skin, then castShadow, which adds triangles in
 * mask coordinates and marks the 8 by 8 screen groups the shadow's bounds reach. rasterShadows
 * afterwards consumes those triangles and writes the pixels. The expected positions are worked out
 * separately here, by maskPoint for floor points, plainCast for whole vertices and a convex hull
 * for the darkened area.
 */
#include "level/layer/models/shadow_casts.h"
#include "level/layer/raster/raster_pool.h"
#include "level/layer/raster/shadow_raster.h"

#include "level/layer/raster/screen_hull.h"
#include "model_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace qm::layer {
namespace {

// Depth of a pixel with no background in front of the floor; it also serves as the starting value
// when bounds are gathered.
constexpr float kNoBackground = std::numeric_limits<float>::infinity();

// Owns the target's buffers from constructor to destructor. The list is built on the arena, so the
// arena has to stay declared before it.
struct CastScene {
    FrameArena arena{heapAllocator()};
    LayerTarget target;
    ShadowList list{arena};

    explicit CastScene(uint32_t scale, uint32_t width = 128, uint32_t height = 96)
    {
        EXPECT_TRUE(target.create(scale, width, height, heapAllocator()).ok());
        std::fill(target.depth.data, target.depth.data + target.depth.count, kNoBackground);
        std::fill(target.mask.data, target.mask.data + target.mask.count, uint8_t{0});
    }
    ~CastScene() { target.deinit(heapAllocator()); }

    // Casts every mesh of the model at the record's place.
    Status cast(const CachedModel& model, const ModelDraw& draw, std::array<float, 3> light)
    {
        // A failure in posing or skinning returns its status from cast at once, and the caller's
        // ASSERT_TRUE reports it.
        QM_TRY_ASSIGN(const auto nodes, frameNodes(arena, model, 0));
        QM_TRY_ASSIGN(const FrameVertices vertices, skinVertices(arena, model, nodes));
        // One flag per mesh, all set; a model cast through here can have at most eight parts.
        static bool yes[8] = {true, true, true, true, true, true, true, true};
        return castShadow(target, list, Camera{}, light, {&model, vertices, {yes, model.model.parts.size()}, &draw});
    }
};

// baseZ is both the actor's height and the floor its shadow falls on.
ModelDraw placed(float x, float y, float z)
{
    ModelDraw draw;
    draw.x = x;
    draw.y = y;
    draw.baseZ = z;
    draw.scale = 1.0f;
    draw.valid = true;
    return draw;
}

CachedModel triangleModel(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c)
{
    Model model;
    model.value = shapes::bits(1.0f);
    ModelPart mesh;
    mesh.vertices = {shapes::vertex(a[0], a[1], a[2]), shapes::vertex(b[0], b[1], b[2]), shapes::vertex(c[0], c[1], c[2])};
    mesh.triangles = {{0, 1, 2}};
    model.parts = {mesh};
    return shapes::prepared(std::move(model));
}

// The mask point of a floor point at scale 1 over the scene's size.
std::array<float, 2> maskPoint(const LayerTarget& target, float x, float y, float floor)
{
    // The mask spans 510 units over the target's width, starting at 1. With no scroll and a width
    // of 128, the floor point (100, 20) gives 86.60 - 10 = 76.60, and 76.60 * 510 / 128 + 1 is
    // about 306.2.
    const float px = 0.8660254f * x - 0.5f * y - target.scrollX;
    const float py = (0.8660254f * y + 0.5f * x - floor) / 1.4121f - target.scrollY;
    const float s = static_cast<float>(target.scale);
    return {px * s * 510.0f / static_cast<float>(target.width) + 1.0f,
            py * s * 510.0f / static_cast<float>(target.height) + 1.0f};
}

TEST(ShadowCasts, VerticesAreCastFromTheLightOntoTheFloor)
{
    CastScene scene(1);
    // Model y is up; the model's x and z lie on the floor. One vertex under
    // the light, one above the light's height, one half way up.
    const CachedModel model = triangleModel({0, 10, 0}, {5, 500, 0}, {0, 50, 5});
    // The floor is at 0 and the light at height 100, so a vertex at height z moves away from the
    // light by t = 100 / (100 - z). The first vertex is straight below the light, where any t
    // leaves it in place.
    ASSERT_TRUE(scene.cast(model, placed(100, 20, 0), {100, 20, 100}).ok());
    ASSERT_EQ(scene.target.shadowTris.size(), 1u);
    const auto& p = scene.target.shadowTris[0].points;
    const auto foot = maskPoint(scene.target, 100, 20, 0);
    EXPECT_NEAR(p[0], foot[0], 1e-3f);
    EXPECT_NEAR(p[1], foot[1], 1e-3f);
    // Above the light: cast as at 99.5, t = 200.
    const auto far = maskPoint(scene.target, 100 + 200 * 5, 20, 0);
    // Height 500 is lowered to 99.5, just under the light, so t = 100 / 0.5 = 200 and x = 100 +
    // 200 * 5 = 1100. The tolerance is wider because the numbers are larger.
    EXPECT_NEAR(p[2], far[0], 1e-2f);
    EXPECT_NEAR(p[3], far[1], 1e-2f);
    // Half way up: twice as far out.
    const auto twice = maskPoint(scene.target, 100, 30, 0);
    // At height 50, t is 100 / 50 = 2, which carries the offset of 5 along y to 20 + 10 = 30.
    EXPECT_NEAR(p[4], twice[0], 1e-3f);
    EXPECT_NEAR(p[5], twice[1], 1e-3f);
}

// A vertex cast one at a time: its mask point, and its render-pixel point
// for the groups' bounds.
struct PlainCast {
    std::array<float, 2> mask;
    float x, y;
};

// Repeats the whole cast for one vertex: model rotation and offset, scale and yaw, projection from
// the light to the floor, then the camera. Its results are compared exactly with castShadow's, so
// regrouping these float expressions can change a rounding and fail the test.
PlainCast plainCast(const CachedModel& model, const ModelDraw& draw, const LayerTarget& target, const Camera& camera,
                    const std::array<float, 3>& light, const Position& v)
{
    const auto& m = model.rotation;
    const std::array<float, 3> offset = model.offset();
    const float k = draw.scale * model.scaleOr24();
    const float q0 = m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + offset[0];
    const float q1 = m[3] * v[0] + m[4] * v[1] + m[5] * v[2] + offset[1];
    const float q2 = m[6] * v[0] + m[7] * v[1] + m[8] * v[2] + offset[2];
    // Yaw turns the model's first and third axes on the floor; the second axis is up and goes into
    // z alone.
    const float x = draw.x + k * q0 * std::cos(draw.yaw) - k * q2 * std::sin(draw.yaw);
    const float y = draw.y + k * q0 * std::sin(draw.yaw) + k * q2 * std::cos(draw.yaw);
    const float z = draw.baseZ + k * q1;
    // The vertex height is held at least 0.5 below the light, so the divisor can't reach zero or
    // change sign.
    const float t = (draw.baseZ - light[2]) / (std::min(light[2] - 0.5f, z) - light[2]);
    const PicturePosition at = projectWorld(camera, {light[0] + t * (x - light[0]), light[1] + t * (y - light[1]), draw.baseZ});
    const float rx = (at.x - target.scrollX) * static_cast<float>(target.scale);
    const float ry = (at.y - target.scrollY) * static_cast<float>(target.scale);
    return {{rx * (510.0f / static_cast<float>(target.width)) + 1.0f, ry * (510.0f / static_cast<float>(target.height)) + 1.0f},
            rx, ry};
}

TEST(ShadowCasts, VerticesCastFourAtATimeAsOneAtATime)
{
    // A fixed seed makes every run use the same shapes, which an exact comparison needs to be
    // repeatable.
    std::mt19937 random(4417);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    Camera perspective;
    perspective.on = 1;
    perspective.eye = {300, 400, -200};
    perspective.forward = {0, -0.6f, 0.8f};
    perspective.right = {1, 0, 0};
    perspective.up = {0, 0.8f, 0.6f};
    perspective.focalX = 500;
    perspective.focalY = 400;
    perspective.centre = {64, 48};
    perspective.scale = 1;
    // The rounds go through scales 1 to 3 and use the perspective camera every fourth time. The
    // vertex count runs 1 to 9, then 7 to 15, then 13 to 18, so each remainder after groups of
    // four comes up.
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        CastScene scene(1 + static_cast<uint32_t>(round % 3));
        scene.target.scrollX = uniform(-20, 20);
        scene.target.scrollY = uniform(-20, 20);
        const Camera camera = round % 4 == 3 ? perspective : Camera{};
        // Every count of vertices left over after the fours; some above the light.
        const size_t count = 1 + static_cast<size_t>(round % 9) + static_cast<size_t>(round / 9) * 6;
        Model shape;
        shape.value = shapes::bits(uniform(0.5f, 2.0f));
        ModelPart mesh;
        // The mesh vertices are all at the origin and only their number matters; the cast reads
        // the positions from the separate list passed in below.
        for (size_t v = 0; v < count; ++v) mesh.vertices.push_back(shapes::vertex(0, 0, 0));
        // A strip: each vertex from the third on closes one more triangle, so count vertices give
        // count - 2.
        for (uint32_t v = 0; v + 2 < count; ++v) mesh.triangles.push_back({v, v + 1, v + 2});
        mesh.triangles.push_back({0, static_cast<uint32_t>(count), 0});  // an index past the vertices: left out
        shape.parts = {mesh};
        CachedModel model = shapes::prepared(std::move(shape));
        // Set after prepared, which would otherwise decide the rotation itself.
        model.rotation = qm::modelCache::rotation({uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)});
        std::vector<Position> vertices(count);
        for (Position& v : vertices) v = {uniform(-30, 30), uniform(-5, 120), uniform(-30, 30)};
        std::array<std::span<Position>, 1> meshes{vertices};
        static bool casting[1] = {true};
        ModelDraw draw = placed(uniform(20, 100), uniform(20, 100), uniform(-5, 5));
        draw.yaw = uniform(-4, 4);
        draw.scale = uniform(0.2f, 2.0f);
        // The light is at height 60 or more and the floor at 5 or less, so the light stays above
        // the floor, while tall vertices may still rise past it.
        const std::array<float, 3> light{uniform(0, 128), uniform(0, 96), uniform(60, 150)};
        ASSERT_TRUE(castShadow(scene.target, scene.list, camera, light, {&model, meshes, casting, &draw}).ok());

        std::vector<PlainCast> want;
        float minX = kNoBackground, minY = kNoBackground, maxX = -kNoBackground, maxY = -kNoBackground;
        // The bounds take in each vertex, not just those in triangles, so a round with one or two
        // vertices can mark groups without listing a triangle.
        for (const Position& v : vertices) {
            want.push_back(plainCast(model, draw, scene.target, camera, light, v));
            minX = std::min(minX, want.back().x);
            minY = std::min(minY, want.back().y);
            maxX = std::max(maxX, want.back().x);
            maxY = std::max(maxY, want.back().y);
        }
        ASSERT_EQ(scene.target.shadowTris.size(), count >= 3 ? count - 2 : 0);
        // Triangle i of the strip uses vertices i, i + 1 and i + 2, which is why want is indexed
        // by i + corner.
        for (size_t i = 0; i < scene.target.shadowTris.size(); ++i)
            for (size_t corner = 0; corner < 3; ++corner) {
                const auto& got = scene.target.shadowTris[i].points;
                EXPECT_EQ(got[2 * corner], want[i + corner].mask[0]) << i << " " << corner;
                EXPECT_EQ(got[2 * corner + 1], want[i + corner].mask[1]) << i << " " << corner;
            }
        // The groups the bounds reach are marked.
        const float groupWidth = static_cast<float>(scene.target.width) / 8.0f;
        const float groupHeight = static_cast<float>(scene.target.height) / 8.0f;
        // Needed besides the group ranges: those clamp to the grid, so a shadow wholly off the
        // screen would otherwise mark the groups along an edge.
        const bool onScreen = maxX >= 0.0f && maxY >= 0.0f && minX < static_cast<float>(scene.target.width) &&
                              minY < static_cast<float>(scene.target.height);
        // With a width of 128 a group is 16 wide: 40 falls in column 2, 200 would be 12 and is
        // held at 7, and a negative value goes to 0.
        const auto group = [](float value, float size) {
            const float cell = std::floor(value / size);
            return cell >= 0.0f ? std::min(cell, 7.0f) : 0.0f;
        };
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                const auto within = [&](float low, float high, int at, float size) {
                    return group(low, size) <= static_cast<float>(at) && static_cast<float>(at) <= group(high, size);
                };
                const bool marked = onScreen && within(minX, maxX, column, groupWidth) && within(minY, maxY, row, groupHeight);
                EXPECT_EQ(scene.target.shadowGroups[static_cast<size_t>(row * 8 + column)].active, marked ? 1 : 0)
                    << row << " " << column;
            }
    }
}

TEST(ShadowCasts, GroupsTakeTheFirstFloorAndOffScreenShadowsMarkNone)
{
    CastScene scene(1);
    const CachedModel model = triangleModel({-5, 1, -5}, {5, 1, -5}, {0, 1, 5});
    // Far off the screen: its triangle reaches the mask list, no group is marked.
    ASSERT_TRUE(scene.cast(model, placed(-2000, 0, 0), {-2000, 0, 200}).ok());
    EXPECT_EQ(scene.target.shadowTris.size(), 1u);
    for (const ShadowGroup& group : scene.target.shadowGroups) EXPECT_EQ(group.active, 0);
    // Two actors over the same place: the first one's floor height stays.
    ASSERT_TRUE(scene.cast(model, placed(80, 20, 3), {80, 20, 200}).ok());
    ASSERT_TRUE(scene.cast(model, placed(80, 20, 7), {80, 20, 200}).ok());
    // One triangle from the far actor and one from each of the two near ones: sharing groups drops
    // no triangles.
    EXPECT_EQ(scene.target.shadowTris.size(), 3u);
    size_t active = 0;
    for (const ShadowGroup& group : scene.target.shadowGroups) {
        if (group.active == 0) continue;
        ++active;
        EXPECT_EQ(group.floorHeight, 3.0f);
    }
    // Without a marked group the floor check above would have compared nothing.
    EXPECT_GT(active, 0u);
}

TEST(ShadowCasts, RuraAndTheLargestMeshCast)
{
    Model model;
    ModelPart small, large, equal;
    // The triangles are degenerate on purpose, as only their number per part counts: 1, 3 and 3.
    small.triangles = {{0, 0, 0}};
    large.triangles = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    equal.triangles = large.triangles;
    model.parts = {small, large, equal};
    const CachedModel cached = shapes::prepared(std::move(model));
    bool out[3] = {};
    castingMeshes(cached, "knight", kEveryMeshCasts, out);
    // Of the two parts with three triangles the first one wins, so exactly one mesh casts.
    EXPECT_TRUE(!out[0] && out[1] && !out[2]);
    for (const char* name : {"rura", "RURA", "RuRa"}) {
        // The array still holds the earlier answer, so each call has to write an entry for every
        // part. The name matches in upper, lower or mixed case.
        castingMeshes(cached, name, kEveryMeshCasts, out);
        EXPECT_TRUE(out[0] && out[1] && out[2]) << name;
    }
}

// How far p lies inside the hull of the points (negative: outside).
double hullDistance(const std::vector<hull::Point>& points, hull::Point p)
{
    return hull::insideDistance(hull::convexHull(points), p);
}

TEST(ShadowCasts, ABoxOverAFloorDarkensItsCastAndReportsItsRectangles)
{
    // The second scale checks that places, rectangles and counts grow with the render size.
    for (const uint32_t scale : {1u, 2u}) {
        CastScene scene(scale);
        const CachedModel box = shapes::prepared(shapes::boxModel(16, 20, 12, "white"));
        const std::array<float, 3> light{60, -10, 120};
        ASSERT_TRUE(scene.cast(box, placed(90, 20, 0), light).ok());
        ASSERT_TRUE(rasterShadows(scene.target, scene.arena, RasterPool(nullptr), Camera{}, 1.0f, 0.0f).ok());
        // The triangles are used up by the raster step, leaving the list empty for the next frame.
        EXPECT_TRUE(scene.target.shadowTris.empty());

        // The test's own cast of the corners, in render pixels.
        std::vector<hull::Point> cast;
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick the corner: 1 for x, 2 for height and 4 for y, giving x = 90 ± 8,
            // y = 20 ± 6 and height 0 or 20.
            const float x = 90 + ((i & 1) ? 8.0f : -8.0f), y = 20 + ((i & 4) ? 6.0f : -6.0f), z = (i & 2) ? 20.0f : 0.0f;
            // Bottom corners get t = 1 and stay where they are. Top corners get 120 / 100 = 1.2,
            // so x = 98 is cast to 60 + 1.2 * 38 = 105.6.
            const float t = (0 - light[2]) / (std::min(light[2] - 0.5f, z) - light[2]);
            const float px = light[0] + t * (x - light[0]), py = light[1] + t * (y - light[1]);
            cast.push_back({(0.8660254 * px - 0.5 * py) * scale, (0.8660254 * py + 0.5 * px) / 1.4121 * scale});
        }
        size_t darkened = 0;
        for (uint32_t y = 0; y < scene.target.height; ++y)
            for (uint32_t x = 0; x < scene.target.width; ++x) {
                const uint32_t pixel = scene.target.colour.data[uint64_t{y} * scene.target.width + x];
                // Distance is measured from the pixel's centre, hence the added half.
                const double d = hullDistance(cast, {x + 0.5, y + 0.5});
                if (pixel != 0) {
                    ++darkened;
                    // The shadow's edge is soft, so neither side is exact: a darkened pixel may
                    // lie up to 6 units outside the hull, and an untouched one up to 4 units
                    // inside, both times the scale.
                    EXPECT_GT(d, -6.0 * scale) << x << "," << y;
                    const PixelRect& all = scene.target.rects[0];
                    // Rectangle 0 encloses the whole result, with its maximum edges excluded.
                    // Those from 1 to rectCount are the batches, and each darkened pixel must be
                    // in at least one.
                    EXPECT_TRUE(x >= all.minX && x < all.maxX && y >= all.minY && y < all.maxY);
                    bool inBatch = false;
                    for (uint64_t r = 1; r <= scene.target.rectCount; ++r) {
                        const PixelRect& rect = scene.target.rects[r];
                        inBatch = inBatch || (x >= rect.minX && x < rect.maxX && y >= rect.minY && y < rect.maxY);
                    }
                    EXPECT_TRUE(inBatch) << x << "," << y;
                } else {
                    EXPECT_LT(d, 4.0 * scale) << x << "," << y;
                }
            }
        // The area grows with the square of the scale; this also makes sure that a shadow was
        // drawn at all.
        EXPECT_GT(darkened, 200u * scale * scale);
        // Pixels at the very edge of the coverage are tested yet darken by less than a step.
        EXPECT_LE(darkened, scene.target.shadowTested);
        // At least 49 of every 50 tested pixels must have changed.
        EXPECT_GE(darkened * 50, scene.target.shadowTested * 49);
        // The background is infinitely far, so nothing can hide the shadow.
        EXPECT_EQ(scene.target.shadowHidden, 0u);
    }
}

TEST(ShadowCasts, ShadowsBehindTheBackgroundAreHiddenAndShownRedWhenDebugging)
{
    CastScene scene(1);
    scene.target.debugShadow = true;
    // The background stands in front of every shadow plane.
    std::fill(scene.target.depth.data, scene.target.depth.data + scene.target.depth.count, -1e9f);
    const CachedModel box = shapes::prepared(shapes::boxModel(16, 20, 12, "white"));
    ASSERT_TRUE(scene.cast(box, placed(90, 20, 0), {60, -10, 120}).ok());
    ASSERT_TRUE(rasterShadows(scene.target, scene.arena, RasterPool(nullptr), Camera{}, 1.0f, 0.0f).ok());
    size_t red = 0, other = 0;
    for (uint64_t i = 0; i < scene.target.colour.count; ++i) {
        const uint32_t pixel = scene.target.colour.data[i];
        // The low byte is red and the high byte alpha, so this value is opaque red.
        red += pixel == 0xFF0000FFu;
        other += pixel != 0 && pixel != 0xFF0000FFu;
    }
    EXPECT_GT(red, 200u);
    EXPECT_EQ(other, 0u);
    // Each tested pixel is painted, so none of the hidden ones is lost from the debugging picture.
    EXPECT_EQ(red, scene.target.shadowTested);
}

TEST(ShadowCasts, TheBiasFollowsTheDepthMode)
{
    const DepthInputs none;
    // In camera mode a second argument of 1 leaves the base bias of 0.1, and 5 adds 3 to it.
    // Without a depth mode the same 5 adds nothing.
    EXPECT_FLOAT_EQ(shadowBias(DepthMode::camera(100.0f, 50.0f, 2.0f), 5.0f, none), 0.1f + 3.0f);
    EXPECT_FLOAT_EQ(shadowBias(DepthMode::camera(100.0f, 50.0f, 2.0f), 1.0f, none), 0.1f);
    EXPECT_FLOAT_EQ(shadowBias(DepthMode::none(), 5.0f, none), 0.0f);
}

} // namespace
} // namespace qm::layer
