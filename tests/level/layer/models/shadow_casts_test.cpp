#include "level/layer/models/shadow_casts.h"
#include "level/layer/raster/raster_pool.h"
#include "level/layer/raster/shadow_raster.h"

#include "level/layer/raster/screen_hull.h"
#include "model_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace qm::layer {
namespace {

constexpr float kNoBackground = std::numeric_limits<float>::infinity();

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
        QM_TRY_ASSIGN(const auto nodes, frameNodes(arena, model, 0));
        QM_TRY_ASSIGN(const FrameVertices vertices, skinVertices(arena, model, nodes));
        static bool yes[8] = {true, true, true, true, true, true, true, true};
        return castShadow(target, list, Camera{}, light, {&model, vertices, {yes, model.model.parts.size()}, &draw});
    }
};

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
    ASSERT_TRUE(scene.cast(model, placed(100, 20, 0), {100, 20, 100}).ok());
    ASSERT_EQ(scene.target.shadowTris.size(), 1u);
    const auto& p = scene.target.shadowTris[0].points;
    const auto foot = maskPoint(scene.target, 100, 20, 0);
    EXPECT_NEAR(p[0], foot[0], 1e-3f);
    EXPECT_NEAR(p[1], foot[1], 1e-3f);
    // Above the light: cast as at 99.5, t = 200.
    const auto far = maskPoint(scene.target, 100 + 200 * 5, 20, 0);
    EXPECT_NEAR(p[2], far[0], 1e-2f);
    EXPECT_NEAR(p[3], far[1], 1e-2f);
    // Half way up: twice as far out.
    const auto twice = maskPoint(scene.target, 100, 30, 0);
    EXPECT_NEAR(p[4], twice[0], 1e-3f);
    EXPECT_NEAR(p[5], twice[1], 1e-3f);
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
    EXPECT_EQ(scene.target.shadowTris.size(), 3u);
    size_t active = 0;
    for (const ShadowGroup& group : scene.target.shadowGroups) {
        if (group.active == 0) continue;
        ++active;
        EXPECT_EQ(group.floorHeight, 3.0f);
    }
    EXPECT_GT(active, 0u);
}

TEST(ShadowCasts, RuraAndTheLargestMeshCast)
{
    Model model;
    ModelPart small, large, equal;
    small.triangles = {{0, 0, 0}};
    large.triangles = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    equal.triangles = large.triangles;
    model.parts = {small, large, equal};
    const CachedModel cached = shapes::prepared(std::move(model));
    bool out[3] = {};
    castingMeshes(cached, "knight", kEveryMeshCasts, out);
    EXPECT_TRUE(!out[0] && out[1] && !out[2]);
    for (const char* name : {"rura", "RURA", "RuRa"}) {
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
    for (const uint32_t scale : {1u, 2u}) {
        CastScene scene(scale);
        const CachedModel box = shapes::prepared(shapes::boxModel(16, 20, 12, "white"));
        const std::array<float, 3> light{60, -10, 120};
        ASSERT_TRUE(scene.cast(box, placed(90, 20, 0), light).ok());
        ASSERT_TRUE(rasterShadows(scene.target, scene.arena, RasterPool(nullptr), Camera{}, 1.0f, 0.0f).ok());
        EXPECT_TRUE(scene.target.shadowTris.empty());

        // The test's own cast of the corners, in render pixels.
        std::vector<hull::Point> cast;
        for (int i = 0; i < 8; ++i) {
            const float x = 90 + ((i & 1) ? 8.0f : -8.0f), y = 20 + ((i & 4) ? 6.0f : -6.0f), z = (i & 2) ? 20.0f : 0.0f;
            const float t = (0 - light[2]) / (std::min(light[2] - 0.5f, z) - light[2]);
            const float px = light[0] + t * (x - light[0]), py = light[1] + t * (y - light[1]);
            cast.push_back({(0.8660254 * px - 0.5 * py) * scale, (0.8660254 * py + 0.5 * px) / 1.4121 * scale});
        }
        size_t darkened = 0;
        for (uint32_t y = 0; y < scene.target.height; ++y)
            for (uint32_t x = 0; x < scene.target.width; ++x) {
                const uint32_t pixel = scene.target.colour.data[uint64_t{y} * scene.target.width + x];
                const double d = hullDistance(cast, {x + 0.5, y + 0.5});
                if (pixel != 0) {
                    ++darkened;
                    EXPECT_GT(d, -6.0 * scale) << x << "," << y;
                    const PixelRect& all = scene.target.rects[0];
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
        EXPECT_GT(darkened, 200u * scale * scale);
        // Pixels at the very edge of the coverage are tested yet darken by less than a step.
        EXPECT_LE(darkened, scene.target.shadowTested);
        EXPECT_GE(darkened * 50, scene.target.shadowTested * 49);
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
        red += pixel == 0xFF0000FFu;
        other += pixel != 0 && pixel != 0xFF0000FFu;
    }
    EXPECT_GT(red, 200u);
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(red, scene.target.shadowTested);
}

TEST(ShadowCasts, TheBiasFollowsTheDepthMode)
{
    const DepthInputs none;
    EXPECT_FLOAT_EQ(shadowBias(DepthMode::camera(100.0f, 50.0f, 2.0f), 5.0f, none), 0.1f + 3.0f);
    EXPECT_FLOAT_EQ(shadowBias(DepthMode::camera(100.0f, 50.0f, 2.0f), 1.0f, none), 0.1f);
    EXPECT_FLOAT_EQ(shadowBias(DepthMode::none(), 5.0f, none), 0.0f);
}

} // namespace
} // namespace qm::layer
