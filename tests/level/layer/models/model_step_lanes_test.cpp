/*
 * Draws the same set of models twice, with the eight-lane passes off and then on, and requires
 * what lands in the target's queue to be identical to the bit. Meshes come from randomModel with
 * fixed seeds, so both runs start from equal input. drawn sets up a fresh target for one StepCase,
 * runs drawModel over the meshes and hands the target to queued, which copies the items,
 * rectangles and bounds out before the target is released. The lane switch is global to these
 * calls, so drawn sets it before drawing and turns it back on afterwards.
 */
#include "level/layer/models/model_emit.h"
#include "level/layer/raster/eight_lanes.h"

#include "model_shapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace qm::layer {
namespace {

// A mesh of random vertices, some sharing a place (so that their smooth
// normals are summed together), some far off or exactly on the axes, and
// random triangles, some with a corner past the list: counts that are not
// whole eights.
Model randomModel(uint32_t seed, uint32_t vertices, uint32_t triangles)
{
    // The generator is seeded by the caller, so two calls with equal arguments give the same mesh;
    // comparing two runs depends on that.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> along(-12.0f, 12.0f), unit(0.0f, 1.0f);
    ModelPart mesh;
    for (uint32_t v = 0; v < vertices; ++v) {
        std::array<float, 3> p{along(random), along(random) + 12.0f, along(random)};
        if (v % 11 == 3) p = {0.0f, 0.0f, 0.0f};
        if (v % 13 == 5) p[0] = 5e4f;
        // This rule comes last and overrides the two above: vertex 5 would get x = 50000 and
        // vertex 25 the origin, but both copy an earlier place instead. Excluding vertex 0 keeps
        // the modulo from dividing by zero.
        if (v > 0 && v % 5 == 0) {
            const auto& earlier = mesh.vertices[random() % v];
            // A vertex keeps its floats as bit patterns, with the position in the first three
            // words, so a copied place is equal to the bit.
            p = {std::bit_cast<float>(earlier[0]), std::bit_cast<float>(earlier[1]), std::bit_cast<float>(earlier[2])};
        }
        mesh.vertices.push_back(shapes::vertex(p[0], p[1], p[2], unit(random), unit(random)));
    }
    for (uint32_t t = 0; t < triangles; ++t) {
        std::array<uint32_t, 3> tri{static_cast<uint32_t>(random() % vertices), static_cast<uint32_t>(random() % vertices),
                                    static_cast<uint32_t>(random() % vertices)};
        // Triangle 7 gets corner 1 set to vertices + 7, an index no vertex has; both lane widths
        // must treat such a triangle alike.
        if (t % 29 == 7) tri[t % 3] = vertices + t;
        if (t % 31 == 2) tri[2] = vertices - 1;
        mesh.triangles.push_back(tri);
    }
    mesh.influences.resize(vertices);
    Model model;
    model.name = "random";
    model.textureName = "white";
    model.parts.push_back(std::move(mesh));
    model.value = shapes::bits(1.0f);
    return model;
}

// The axes are unit length and at right angles: 0.36 + 0.64 = 1 for forward and up, and -0.48 +
// 0.48 = 0 between them.
Camera perspectiveCamera()
{
    Camera camera;
    camera.eye = {80, 300, -200};
    camera.forward = {0.0f, -0.6f, 0.8f};
    camera.right = {1, 0, 0};
    camera.up = {0, 0.8f, 0.6f};
    camera.focalX = 300;
    camera.focalY = 250;
    camera.centre = {80, 60};
    camera.scale = 1.0f;
    camera.on = 1;
    return camera;
}

// Holds copies rather than references, because the target is deinitialised before two results are
// compared.
struct Queued {
    std::vector<std::array<float, 24>> corners;  // each item's points, texture places and colours
    std::array<PixelRect, kRectCount> rects;
    std::array<float, 4> bounds;
};

Queued queued(const LayerTarget& target)
{
    Queued out{{}, target.rects, {target.boundsMin[0], target.boundsMin[1], target.boundsMax[0], target.boundsMax[1]}};
    for (uint64_t i = 0; i < target.itemCount; ++i) {
        const RasterItem& item = target.items[i];
        std::array<float, 24> values;
        // The three copies of 36, 24 and 36 bytes are 9, 6 and 9 floats; together they fill all
        // 24, so no uninitialised value reaches the comparison.
        std::memcpy(values.data(), item.vertices.data(), 36);
        std::memcpy(values.data() + 9, item.uv.data(), 24);
        std::memcpy(values.data() + 15, item.colours.data(), 36);
        out.corners.push_back(values);
    }
    return out;
}

struct StepCase {
    uint32_t scale;
    bool perspective;
    float scrollX;
    std::vector<LayerLight> lights;
};

// The models drawn with the case's view, lights and scroll, the eight-lane
// passes allowed or not.
Queued drawn(const StepCase& c, bool eight)
{
    shapes::PlainTextures textures{{{"white", {255, 255, 255, 255}}, {"green", {0, 200, 0, 255}}}};
    TextureCache cache(textures.source());
    // 203 vertices and 377 triangles leave 3 and 1 over after whole eights, 9 and 17 leave 1 each,
    // and 64 and 96 divide evenly, so full and partial groups are both covered.
    const CachedModel meshes[] = {shapes::prepared(randomModel(3, 203, 377)), shapes::prepared(randomModel(4, 64, 96)),
                                  shapes::prepared(randomModel(5, 9, 17)), shapes::prepared(shapes::twoNodeFigure("green"))};
    const CachedModel sword = shapes::prepared(shapes::boxModel(1, 12, 1, "green", 2.0f));
    FrameArena arena(heapAllocator());
    LayerTarget target;
    EXPECT_TRUE(target.create(c.scale, 160, 120, heapAllocator()).ok());
    target.textureSource = &cache;
    target.lights = c.lights;
    target.ambient = {0.3f, 0.3f, 0.3f};
    target.directional = {0.5f, 0.5f, 0.5f};
    target.scrollX = c.scrollX;
    // The items have to remain in the target after the last drawModel, since queued reads them
    // there.
    target.deferring = true;
    const Camera camera = c.perspective ? perspectiveCamera() : Camera{};
    allowEightLanes(eight);
    for (size_t i = 0; i < std::size(meshes); ++i) {
        ModelDraw draw;
        draw.x = 40.0f + 30.0f * static_cast<float>(i);
        draw.y = 50.0f + 7.0f * static_cast<float>(i);
        draw.yaw = 0.9f * static_cast<float>(i) - 0.4f;
        draw.scale = 0.8f + 0.3f * static_cast<float>(i);
        draw.frame = static_cast<uint32_t>(i);
        draw.alpha = 1.0f;
        draw.writeDepth = true;
        draw.valid = true;
        // Only the two-node figure has a point for the sword; with i = 3 it is drawn at x 130, y
        // 71 and frame 3.
        if (i == 3) draw.held = modelFrames::attachmentAtPoint(meshes[3], sword, "one_hand");
        EXPECT_TRUE(drawModel(target, arena, camera, {&meshes[i], {}, false}, draw).ok());
    }
    // The switch outlives this call, so it is put back for whatever draws next.
    allowEightLanes(true);
    Queued out = queued(target);
    target.deinit(heapAllocator());
    return out;
}

TEST(ModelStepLanes, EightLanesQueueWhatFourLanesQueue)
{
    // Where eight lanes can't run, both draws would take the same path and the comparison would
    // prove nothing.
    if (!eightLanes()) GTEST_SKIP() << "no AVX2";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LayerLight lamp{60, 50, 20, 1.0f, 0.6f, 0.2f, 120}, blue{120, 70, 5, 0.2f, 0.3f, 1.0f, 60};
    // The last case puts a light of radius 0 and one with a NaN position before an ordinary lamp,
    // so odd lights must not make the two widths differ either.
    const StepCase cases[] = {
        {1, false, 0.0f, {lamp, blue}},
        {2, false, 13.5f, {lamp}},
        {3, true, 0.0f, {lamp, blue}},
        {1, true, -7.25f, {}},
        {1, false, 0.0f, {{60, 50, 20, 1, 1, 1, 0}, {nan, 50, 20, 1, 1, 1, 50}, lamp}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << (c.perspective ? " perspective" : " fixed view"));
        const Queued four = drawn(c, false), eight = drawn(c, true);
        // Guards against two empty queues passing as equal.
        EXPECT_GT(four.corners.size(), 100u);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same i.
        // The bytes are then compared, which tells -0 from 0 and lets equal NaN patterns match.
        ASSERT_EQ(eight.corners.size(), four.corners.size());
        for (size_t i = 0; i < four.corners.size(); ++i)
            ASSERT_EQ(0, std::memcmp(eight.corners[i].data(), four.corners[i].data(), sizeof four.corners[i])) << i;
        EXPECT_EQ(eight.rects, four.rects);
        EXPECT_EQ(0, std::memcmp(eight.bounds.data(), four.bounds.data(), sizeof four.bounds));
    }
}

} // namespace
} // namespace qm::layer
