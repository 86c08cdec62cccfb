/*
 * Draws small in-memory models into an off-screen target with drawModel and checks the pixels,
 * bounds and rectangles that result, and also where held parts are placed. DrawScene owns the
 * textures, cache, arena and target behind one picture, and recordAt fills the draw record that a
 * test then adjusts. A plain target has its pixels once drawModel returns. A deferring one only
 * has items queued, and runBands turns them into pixels, so the arena and buffers must stay
 * untouched until it is done.
 */
#include "level/layer/models/model_emit.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_pool.h"
#include "platform/thread_pool.h"

#include "level/layer/raster/screen_hull.h"
#include "model_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace qm::layer {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A target whose background is nothing (every key +infinity), with the
// fixed view's default lights.
struct DrawScene {
    // Declared before the cache, so the textures exist when the cache is built on their source and
    // are destroyed after it.
    shapes::PlainTextures textures;
    TextureCache cache;
    FrameArena arena{heapAllocator()};
    LayerTarget target;

    explicit DrawScene(uint32_t scale, uint32_t width = 160, uint32_t height = 120)
        : textures{{{"white", {255, 255, 255, 255}}, {"green", {0, 200, 0, 255}}, {"spark", {40, 80, 120, 255}}}},
          cache(textures.source())
    {
        // The cache keeps the source's context: the textures above must not move.
        cache = TextureCache(textures.source());
        // EXPECT rather than ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(target.create(scale, width, height, heapAllocator()).ok());
        std::fill(target.depth.data, target.depth.data + target.depth.count, kInf);
        target.textureSource = &cache;
        target.ambient = {0.3f, 0.3f, 0.3f};
        target.directional = {0.5f, 0.5f, 0.5f};
    }
    ~DrawScene() { target.deinit(heapAllocator()); }
    // A copy's cache would still point at the first scene's textures, and both destructors would
    // release the same target buffers.
    DrawScene(const DrawScene&) = delete;

    // Pixels lie row by row; widening y first keeps the index from wrapping at 32 bits.
    uint32_t pixel(uint32_t x, uint32_t y) const { return target.colour.data[uint64_t{y} * target.width + x]; }
};

// Makes an opaque, depth-writing record: x and y are the place on the floor, z the height of the
// model's base, yaw a turn in radians about the vertical.
ModelDraw recordAt(float x, float y, float z, float yaw = 0.0f, float scale = 1.0f)
{
    ModelDraw draw;
    draw.x = x;
    draw.y = y;
    draw.baseZ = z;
    draw.yaw = yaw;
    draw.scale = scale;
    draw.alpha = 1.0f;
    draw.writeDepth = true;
    draw.valid = true;
    return draw;
}

using hull::Point;

// Projects the box's eight corners by hand and compares the picture with their convex hull, which
// is the exact outline of a convex solid.
TEST(ModelDraw, ABoxCoversItsProjectedHullInItsLitColour)
{
    for (const uint32_t scale : {1u, 2u, 3u}) {
        DrawScene scene(scale);
        // With no directional light the colour does not depend on a face's normal, so the whole
        // white box has one colour: 0.25, 0.5 and 0.75 of 255 are 63.75, 127.5 and 191.25.
        scene.target.ambient = {0.25f, 0.5f, 0.75f};
        scene.target.directional = {};
        scene.target.scrollX = 30.0f;
        scene.target.scrollY = -20.0f;
        const CachedModel box = shapes::prepared(shapes::boxModel(20, 30, 14, "white"));
        const ModelDraw draw = recordAt(90, 40, 5, 0.4f);
        ASSERT_TRUE(drawModel(scene.target, scene.arena, Camera{}, {&box, {}, false}, draw).ok());

        std::vector<Point> corners;
        const float c = std::cos(0.4f), s = std::sin(0.4f);
        // The three bits of i choose the side in x, y and z. Models have y up and the world has z
        // up, so model z turns into the floor plane and model y is added to the height.
        for (int i = 0; i < 8; ++i) {
            const float qx = (i & 1) ? 10.0f : -10.0f, qy = (i & 2) ? 30.0f : 0.0f, qz = (i & 4) ? 7.0f : -7.0f;
            const float X = 90 + qx * c - qz * s, Y = 40 + qx * s + qz * c, Z = 5 + qy;
            // The fixed view's projection with the scroll subtracted. The centre of the base, (90,
            // 40, 5), lands at x = 77.94 - 20 - 30 = 27.94 and y = 74.64 / 1.4121 + 20 = 72.86
            // before scaling.
            const double px = 0.8660254 * X - 0.5 * Y - 30.0;
            const double py = (0.8660254 * Y + 0.5 * X - Z) / 1.4121 + 20.0;
            corners.push_back({px * scale, py * scale});
        }
        const std::vector<Point> outline = hull::convexHull(corners);
        int inside = 0;
        for (uint32_t y = 0; y < scene.target.height; ++y) {
            for (uint32_t x = 0; x < scene.target.width; ++x) {
                const double d = hull::insideDistance(outline, {x + 0.5, y + 0.5});
                const uint32_t p = scene.pixel(x, y);
                // The distance is taken from the pixel's centre. Pixels within one pixel of the
                // outline are left unchecked, since rounding at the edge may go either way.
                if (d >= 1.0) {
                    ++inside;
                    ASSERT_EQ(p >> 24, 255u) << scale << ": " << x << "," << y;
                    EXPECT_NEAR(double(p & 0xFF), 63.75, 1.0);
                    EXPECT_NEAR(double((p >> 8) & 0xFF), 127.5, 1.0);
                    EXPECT_NEAR(double((p >> 16) & 0xFF), 191.25, 1.0);
                } else if (d <= -1.0) {
                    ASSERT_EQ(p, 0u) << scale << ": " << x << "," << y;
                }
            }
        }
        // Keeps the loop from passing without having checked a covered pixel. The area grows with
        // the square of the scale, so the floor is 300, 1200 and 2700 pixels.
        EXPECT_GT(inside, int(300 * scale * scale));
        // The bounds are the corners' in logical pixels without the scroll.
        double minX = kInf, maxY = -kInf;
        for (const Point& p : corners) {
            minX = std::min(minX, p.x / scale);
            maxY = std::max(maxY, p.y / scale);
        }
        EXPECT_NEAR(scene.target.boundsMin[0], minX, 1e-3);
        EXPECT_NEAR(scene.target.boundsMax[1], maxY, 1e-3);
        EXPECT_EQ(scene.target.rectCount, 1u);
        EXPECT_FALSE(scene.target.rects[1].empty());
    }
}

// A flat roof whose model normal is up: in the world it faces straight up,
// so the default sun adds 0.5 × its height component.
TEST(ModelDraw, AnUpwardFaceIsLitByTheSunsHeight)
{
    // Yaw turns about the vertical and leaves an upward normal as it is, so both angles must give
    // the same brightness.
    for (const float yaw : {0.0f, 1.3f}) {
        DrawScene scene(1);
        Model model;
        model.textureName = "white";
        model.value = shapes::bits(1.0f);
        ModelPart roof;
        roof.vertices = {shapes::vertex(-20, 0, -20), shapes::vertex(20, 0, -20), shapes::vertex(20, 0, 20),
                         shapes::vertex(-20, 0, 20)};
        roof.triangles = {{0, 1, 2}, {0, 2, 3}};
        // The inside is taken to be one unit below the roof, which turns both triangles to face
        // up.
        shapes::orientOutward(roof, {0, -1, 0});
        model.parts = {roof};
        const CachedModel cached = shapes::prepared(std::move(model));
        ASSERT_TRUE(drawModel(scene.target, scene.arena, Camera{}, {&cached, {}, false}, recordAt(90, 40, 0, yaw)).ok());
        // The pixel showing the roof's centre: (57.94, 56.40) is cut to (57, 56), well inside the
        // roof.
        const uint32_t x = uint32_t(0.8660254f * 90 - 0.5f * 40), y = uint32_t((0.8660254f * 40 + 0.5f * 90) / 1.4121f);
        const uint32_t centre = scene.pixel(x, y);
        // Ambient 0.3 plus half the sun's height component gives 0.5784, or about 147.5 of 255.
        const double expected = (0.3 + 0.5 * 0.5568901) * 255.0;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(double((centre >> (8 * c)) & 0xFF), expected, 1.0) << yaw;
    }
}

TEST(ModelDraw, AModelWithoutFramesDrawsItsRestPoseAtAnyFrame)
{
    const CachedModel box = shapes::prepared(shapes::boxModel(20, 30, 14, "white"));
    ASSERT_EQ(box.model.frameCount32, 0u);
    std::vector<uint32_t> first;
    // Frame 0 sets the reference picture; 7 and the largest 32-bit value are past the end of an
    // empty frame list and must neither fail nor change a pixel.
    for (const uint32_t frame : {0u, 7u, 0xFFFFFFFFu}) {
        DrawScene scene(1);
        ModelDraw draw = recordAt(90, 40, 5);
        draw.frame = frame;
        ASSERT_TRUE(drawModel(scene.target, scene.arena, Camera{}, {&box, {}, false}, draw).ok());
        std::vector<uint32_t> pixels(scene.target.colour.data, scene.target.colour.data + scene.target.colour.count);
        if (first.empty()) first = pixels;
        EXPECT_EQ(pixels, first) << frame;
    }
}

// Draws one triangle in both windings and counts the pictures that got a rectangle. A one-sided
// model shows exactly one of the two, whichever winding that is, and a two-sided model shows both.
TEST(ModelDraw, TwoSidedModelsKeepBackFaces)
{
    for (const bool twoSided : {false, true}) {
        int drawn = 0;
        for (const bool reversed : {false, true}) {
            DrawScene scene(1);
            Model model;
            model.textureName = "white";
            model.value = shapes::bits(1.0f);
            ModelPart mesh;
            mesh.vertices = {shapes::vertex(0, 0, 0), shapes::vertex(30, 0, 0), shapes::vertex(0, 30, 0)};
            mesh.triangles = {reversed ? std::array<uint32_t, 3>{0, 2, 1} : std::array<uint32_t, 3>{0, 1, 2}};
            model.parts = {mesh};
            model.has2sFile = twoSided;
            const CachedModel triangle = shapes::prepared(std::move(model));
            ASSERT_TRUE(drawModel(scene.target, scene.arena, Camera{}, {&triangle, {}, false}, recordAt(80, 40, 0)).ok());
            drawn += scene.target.rects[0].empty() ? 0 : 1;
        }
        EXPECT_EQ(drawn, twoSided ? 2 : 1);
    }
}

// A model of one vertex at `at`, no triangles.
CachedModel pointModel(std::array<float, 3> at, float scale)
{
    Model model;
    model.value = shapes::bits(scale);
    ModelPart mesh;
    mesh.vertices = {shapes::vertex(at[0], at[1], at[2])};
    model.parts = {mesh};
    return shapes::prepared(std::move(model));
}

TEST(ModelDraw, AttachmentsTurnByThePointsAngles)
{
    struct Case {
        std::array<float, 3> angles;
        std::array<float, 3> vertex;
        std::array<float, 3> turned;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    // A quarter turn about each axis in its turn. The second angle takes x to +z, the opposite
    // sense of a right-handed turn about y, so its sign cannot be taken from the other two.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {{quarter, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, quarter, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, quarter}, {1, 0, 0}, {0, 1, 0}},
    };
    const CachedModel parent = shapes::prepared(shapes::twoNodeFigure("white"));
    FrameArena arena(heapAllocator());
    for (const Case& c : cases) {
        // Both models carry scale 2, yet the expected points are unscaled: placement works in the
        // parent's model units and leaves the scale to a later step.
        const CachedModel child = pointModel(c.vertex, 2.0f);
        ModelAttachment part;
        part.model = &child;
        part.pointOffset = {1, 2, 3};
        part.pointAngles = c.angles;
        part.pointNode = 1;
        part.valid = true;
        const auto nodes = frameNodes(arena, parent, 0).value();
        const FrameVertices placed = placeAttachment(arena, parent, nodes, part).value();
        ASSERT_EQ(placed.size(), 1u);
        // Node 1 rests at (0, 10, 0) and frame 0 leaves it in place.
        for (int i = 0; i < 3; ++i)
        {
            // The node's rest position (0, 10, 0) plus the point's offset (1, 2, 3). In the second
            // case the vertex turns to (0, 0, 1) and so ends at (1, 12, 4).
            const std::array<float, 3> base{1, 12, 3};
            EXPECT_NEAR(placed[0][0][i], c.turned[i] + base[i], 1e-5f);
        }
    }
    ModelAttachment beyond;
    const CachedModel child = pointModel({0, 1, 0}, 2.0f);
    beyond.model = &child;
    // The parent has nodes 0 and 1, so 2 is the first index past the end. The result is a success
    // holding no vertices, not an error.
    beyond.pointNode = 2;
    beyond.valid = true;
    const auto nodes = frameNodes(arena, parent, 0).value();
    EXPECT_TRUE(placeAttachment(arena, parent, nodes, beyond).value().empty());
}

// Returns the pixels of the figure with the given part. The attachment points at the caller's
// model, which must outlive the call; the pixels are copied out before the scene releases its
// buffers.
std::vector<uint32_t> drawnFigure(const ModelAttachment& held)
{
    DrawScene scene(1);
    const CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    ModelDraw draw = recordAt(90, 40, 0, 0.3f, 2.0f);
    draw.held = held;
    EXPECT_TRUE(drawModel(scene.target, scene.arena, Camera{}, {&figure, {}, false}, draw).ok());
    return {scene.target.colour.data, scene.target.colour.data + scene.target.colour.count};
}

TEST(ModelDraw, AHeldPartOnANodeTheModelLacksIsNotDrawn)
{
    const CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    const CachedModel sword = shapes::prepared(shapes::boxModel(1, 12, 1, "green", 2.0f));
    const std::vector<uint32_t> bare = drawnFigure({});
    // This point names node 7 of a two-node figure. The attachment still counts as valid, so the
    // node has to be checked when the part is drawn.
    ModelAttachment lost = modelFrames::attachmentAtPoint(figure, sword, "lost");
    ASSERT_TRUE(lost.valid);
    EXPECT_EQ(drawnFigure(lost), bare);
    const ModelAttachment hand = modelFrames::attachmentAtPoint(figure, sword, "one_hand");
    ASSERT_TRUE(hand.valid);
    const std::vector<uint32_t> holding = drawnFigure(hand);
    EXPECT_NE(holding, bare);
    // Only the green sword can match: the white figure is lit by grey light and has as much red as
    // green, and the empty background has no green.
    EXPECT_TRUE(std::any_of(holding.begin(), holding.end(), [](uint32_t p) { return (p & 0xFF) == 0 && ((p >> 8) & 0xFF) > 0; }));
}

struct DrawnModel {
    std::vector<uint32_t> colour, additive;
    std::array<PixelRect, kRectCount> rects;
    bool operator==(const DrawnModel&) const = default;
};

// The figure with a held part, both overlays and a glow, queued and drawn by
// the band job on `workers` workers: twice, the second frame turned and
// on cleared buffers, queued where the first frame's pass read its items.
DrawnModel drawnWithWorkers(uint32_t scale, unsigned workers)
{
    DrawScene scene(scale);
    const CachedModel figure = shapes::prepared(shapes::twoNodeFigure("white"));
    const CachedModel sword = shapes::prepared(shapes::boxModel(1, 12, 1, "green", 2.0f));
    const RgbaImage& spark = scene.cache.get("spark")[0];
    // The target only views this lamp, so it must live through both frames. It stands about 51
    // units from the figure's base, well within its radius of 200.
    const LayerLight lamp{120, 50, 40, 1.0f, 0.6f, 0.2f, 200};
    scene.target.lights = {&lamp, 1};
    ModelDraw draw = recordAt(90, 40, 0, 0.7f, 2.0f);
    // A frame from the middle of the swing, where the arm's node is both turned and moved, so the
    // sword must follow it.
    draw.frame = 2;
    draw.held = modelFrames::attachmentAtPoint(figure, sword, "one_hand");
    draw.overlay1 = {&spark, 1.0f, 0.1f, 0.2f, false, true};
    draw.overlay2 = {&spark, 3.0f, 0.5f, 0.25f, true, true};
    draw.glow = {{0.1f, 0.2f}, 0.4f, true};
    ThreadPool threads(workers);
    for (int frame = 0; frame < 2; ++frame) {
        LayerTarget& target = scene.target;
        std::fill_n(target.colour.data, target.colour.count, 0u);
        std::fill_n(target.additive.data, target.additive.count, 0u);
        // Keys left from the first frame would otherwise compete with those of the turned figure.
        std::fill_n(target.depth.data, target.depth.count, kInf);
        target.resetRects();
        // The old items are dropped before the arena is reset and its memory used again, which is
        // possible only because runBands has finished with them.
        target.itemCount = 0;
        scene.arena.reset();
        target.deferring = true;
        draw.yaw = 0.7f + 0.9f * static_cast<float>(frame);
        EXPECT_TRUE(drawModel(target, scene.arena, Camera{}, {&figure, {}, false}, draw).ok());
        runBands(RasterPool(&threads), target);
    }
    return {{scene.target.colour.data, scene.target.colour.data + scene.target.colour.count},
            {scene.target.additive.data, scene.target.additive.data + scene.target.additive.count},
            scene.target.rects};
}

TEST(ModelDraw, EveryWorkerCountGivesTheSameBytes)
{
    for (uint32_t scale = 1; scale <= 4; ++scale) {
        // No workers gives the reference. The two checks after it make sure that colour and glow
        // were really drawn, since blank pictures would agree for any worker count.
        const DrawnModel reference = drawnWithWorkers(scale, 0);
        EXPECT_TRUE(std::any_of(reference.colour.begin(), reference.colour.end(), [](uint32_t p) { return p != 0; }));
        EXPECT_TRUE(std::any_of(reference.additive.begin(), reference.additive.end(), [](uint32_t p) { return p != 0; }));
        for (const unsigned workers : {1u, 3u, 7u}) EXPECT_TRUE(drawnWithWorkers(scale, workers) == reference) << scale << "/" << workers;
    }
}

} // namespace
} // namespace qm::layer
