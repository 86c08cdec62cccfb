// The layer pass drawing what a model step submits: the same bytes for every
// worker count, and triangles hidden by the background's depth keys exactly
// where the keys are nearer, at scale 1 and through the low-resolution keys.
#include "level/layer/pass/layer_pass.h"
#include "level/models/model_frames.h"
#include "platform/thread_pool.h"

#include "layer_pass_scene.h"
#include "level/layer/raster/counting_new.h"
#include "level/model_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory_resource>
#include <vector>

namespace qm::layer {
namespace {

using scene::PassScene;

// An 8 by 8 RGBA texture whose texels differ along both axes, so that a texture coordinate taken
// from the wrong place shows up as other bytes. `texels()` only points into `pixels`: the checker
// has to outlive the drawing that uses it.
struct PassChecker {
    std::vector<uint8_t> pixels;
    PassChecker()
    {
        pixels.resize(8 * 8 * 4);
        for (uint32_t i = 0; i < 64; ++i) {
            pixels[i * 4 + 0] = static_cast<uint8_t>((i % 8) * 30);
            pixels[i * 4 + 1] = static_cast<uint8_t>((i / 8) * 30);
            // Column 5, row 3 gives 5 ^ 3 = 6, so 120; the largest value is 7 * 20 = 140, which
            // fits a byte.
            pixels[i * 4 + 2] = static_cast<uint8_t>(((i % 8) ^ (i / 8)) * 20);
            // Alpha runs from 128 to 198, never 0 or 255, so a face drawn with the texture's alpha
            // is partly transparent throughout.
            pixels[i * 4 + 3] = static_cast<uint8_t>(128 + (i % 8) * 10);
        }
    }
    Texels texels() const { return {pixels.data(), 8, 8}; }
};

// The model step's stand-in: a cube turned by the test, then the skinned
// two-node model at both its frames, projected by the test and submitted
// with `addTriangle`; a glow in the additive and one in the screen layer.
using ModelPoses = std::array<std::vector<modelFrames::Position>, 2>;

// Works the vertex positions out ahead of drawing. A pose whose frame fails leaves its vector
// empty, and `submitScene` then reports it as an error.
ModelPoses posesOf(const CachedModel& model)
{
    ModelPoses poses;
    std::pmr::monotonic_buffer_resource memory;
    for (uint32_t pose = 0; pose < 2; ++pose) {
        auto positions = modelFrames::framePositions(memory, model, pose);
        // Copied into vectors because `memory` ends with this function, and the positions made
        // from it with it.
        if (positions) poses[pose].assign((*positions)[0].begin(), (*positions)[0].end());
    }
    return poses;
}

// Lengths on the screen are multiplied by the target's scale, so the scene keeps its logical size
// at each scale. It builds its own data on the stack from poses worked out beforehand, which the
// test that counts allocations relies on.
Result<bool> submitScene(LayerFrame& frame, const CachedModel& model, const ModelPoses& poses, const Texels& texture)
{
    LayerTarget& target = frame.target;
    const float s = static_cast<float>(target.scale);
    const float cx = static_cast<float>(target.width) * 0.5f, cy = static_cast<float>(target.height) * 0.5f;
    // The third corner's red is 1.2, so a light value above 1 goes through the drawing too.
    const std::array<VertexColour, 3> lit{{{1.0f, 0.9f, 0.8f}, {0.5f, 0.6f, 0.7f}, {1.2f, 1.0f, 0.4f}}};
    float corners[8][3];
    for (int i = 0; i < 8; ++i) {
        // The bits of `i` choose the corner: bit 0 is x, bit 1 is y, bit 2 is z, so corner 5 is
        // (1, -1, 1). The `faces` table depends on this numbering.
        const float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f, z = (i & 4) ? 1.0f : -1.0f;
        const float c = std::cos(0.6f), sn = std::sin(0.6f);
        // A turn of 0.6 radians about the y axis, which leaves y as it is.
        const float rx = x * c - z * sn, rz = x * sn + z * c;
        corners[i][0] = cx - 20.0f * s + rx * 14.0f * s;
        corners[i][1] = cy + (y * 0.9f - rz * 0.3f) * 14.0f * s;
        // The turned z stays within about 1.4 of zero, so the cube's depths stay within about 1.6
        // of 100.
        corners[i][2] = 100.0f + y * 0.3f + rz * 0.9f;
    }
    // The four corners of a face go round its edge. That order lets the triangles (0, 1, 2) and
    // (0, 2, 3) split the face along one diagonal without overlapping.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        TriangleStyle style;
        style.textureAlpha = f == 5;
        style.opacity = f == 4 ? 0.6f : 1.0f;
        // Faces 0 and 1 stay plain and opaque, 2 shimmers, 3 is desaturated, 4 has opacity 0.6 and
        // 5 uses the texture's alpha. One queue thus mixes styles whose result depends on the
        // order of drawing.
        style.mode = f == 3 ? TextureMode::Desaturate : f == 2 ? TextureMode::Shimmer : TextureMode::Plain;
        style.modeParameter = 0.5f;
        const auto v = [&](int i) {
            return ScreenVertex{corners[faces[f][i]][0], corners[faces[f][i]][1], corners[faces[f][i]][2]};
        };
        // The texture coordinates agree along the shared diagonal, but the light goes by position
        // in the triangle: `v(2)` takes the third colour here and the second colour in the next
        // call, so the shade changes at the diagonal.
        QM_TRY(target.addTriangle(texture, style, {v(0), v(1), v(2)}, {{{0, 0}, {1, 0}, {1, 1}}}, lit));
        QM_TRY(target.addTriangle(texture, style, {v(0), v(2), v(3)}, {{{0, 0}, {1, 1}, {0, 1}}}, lit));
    }
    // Each model draw starts a batch rectangle of its own.
    for (uint32_t pose = 0; pose < 2; ++pose) {
        // The count is raised first and the rectangle at the new index emptied: a count of 1
        // becomes 2 and `rects[2]` starts afresh. The index can reach `kBatchRects` itself; from
        // there on no further rectangle is opened.
        if (target.rectCount != 0 && target.rectCount < kBatchRects) target.rects[++target.rectCount] = PixelRect{};
        const auto& points = poses[pose];
        // Has to come before `place` indexes the points, since a failed pose is an empty vector.
        if (points.size() < 5) return Error::BadChunk;
        // The two poses stand 10 and 35 logical pixels right of the centre.
        const float left = cx + (10.0f + 25.0f * static_cast<float>(pose)) * s;
        const auto place = [&](uint32_t index) {
            const auto& p = points[index];
            // `p[1]` is subtracted because rows count downwards. `p[2]` moves the point sideways
            // as well as in depth, so the model is seen at a slant.
            return ScreenVertex{left + (p[0] * 3.0f + p[2]) * s, cy + 15.0f * s - p[1] * 3.0f * s, 90.0f + p[2]};
        };
        TriangleStyle style;
        style.opacity = pose == 0 ? 1.0f : 0.7f;
        for (const auto& triangle : model.model.parts[0].triangles)
            QM_TRY(target.addTriangle(texture, style, {place(triangle[0]), place(triangle[1]), place(triangle[2])},
                                      {{{0, 0}, {1, 0}, {0, 1}}}, lit));
    }
    TriangleStyle glow;
    glow.layer = LayerBuffer::Additive;
    const std::array<VertexColour, 3> dim{{{0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}, {0.3f, 0.3f, 0.3f}}};
    QM_TRY(target.addTriangle({}, glow, {{{cx - 30 * s, cy, 50}, {cx + 30 * s, cy - 8 * s, 50}, {cx, cy + 30 * s, 50}}},
                              {}, dim));
    // The step itself marks the layer as used, once its triangle has been accepted.
    target.additiveUsed = true;
    glow.layer = LayerBuffer::Screen;
    glow.mode = TextureMode::Dissolve;
    glow.modeParameter = 0.5f;
    QM_TRY(target.addTriangle({}, glow, {{{cx - 15 * s, cy - 20 * s, 50}, {cx + 35 * s, cy, 50}, {cx, cy + 15 * s, 50}}},
                              {}, dim));
    target.screenUsed = true;
    return true;
}

// A copy of what one frame left behind, compared member by member. Depth is held as bytes because
// comparing floats would take -0 and +0 as equal and a NaN as different from itself, while the
// test asks for the same bits.
struct Drawn {
    std::vector<uint32_t> colour, additive, screen;
    std::vector<uint8_t> depthBytes;
    std::array<PixelRect, kRectCount> rects;
    bool operator==(const Drawn&) const = default;
};

// Draws one frame with a pool, a pass and a state of its own, so that nothing but the scene is
// shared between the runs compared.
Drawn drawThroughPass(PassScene& scene, uint32_t scale, unsigned workers)
{
    ThreadPool threads(workers);
    LayerPass pass(RasterPool(&threads), nullptr);
    pass.setSteps(scene.steps);
    const CachedModel model = qm::testing::preparedModel(fixtures::skinnedModel());
    const ModelPoses poses = posesOf(model);
    const PassChecker checker;
    // The step captures locals of this call by reference, so it may run only until the call
    // returns. The next call puts its own step in place before it renders.
    scene.steps.modelStep = [&](LayerFrame& frame) { return submitScene(frame, model, poses, checker.texels()); };
    level::PlayState state;
    state.renderer = scene.screen.renderer.get();
    state.world = &scene.harness.world;
    state.modelCache = &scene.models;
    EXPECT_TRUE(pass.createTextures(state, scale, 96, 64).ok());
    EXPECT_TRUE(pass.render(state, *scene.screen.renderer, {0.0f, 0.0f}).ok());
    // The buffers belong to the state's layer, so they are copied out before `state.deinit()`.
    const LayerTarget& target = layerOf(state)->target;
    Drawn drawn{{target.colour.data, target.colour.data + target.colour.count},
                {target.additive.data, target.additive.data + target.additive.count},
                {target.screen.data, target.screen.data + target.screen.count},
                {reinterpret_cast<const uint8_t*>(target.depth.data),
                 reinterpret_cast<const uint8_t*>(target.depth.data + target.depth.count)},
                target.rects};
    state.deinit();
    return drawn;
}

TEST_F(PassScene, EveryWorkerCountGivesTheSameBytesThroughThePass)
{
    // `submitScene` reads `parts[0]` without checking, so a model without parts has to stop the
    // test here.
    ASSERT_GT(qm::testing::preparedModel(fixtures::skinnedModel()).model.parts.size(), 0u);
    for (uint32_t scale = 1; scale <= 4; ++scale) {
        // The run with 0 workers is the reference that the pools of 1, 3 and 7 are held against.
        const Drawn reference = drawThroughPass(*this, scale, 0);
        size_t covered = 0;
        for (const uint32_t pixel : reference.colour) covered += pixel != 0;
        // Two blank pictures would be equal too, so the reference must have enough drawn pixels.
        // The bound grows with the area: 200 at scale 1, 1800 at scale 3.
        EXPECT_GT(covered, 200u * scale * scale) << scale;
        EXPECT_FALSE(reference.rects[2].empty()) << "the model's own batch, scale " << scale;
        for (const unsigned workers : {1u, 3u, 7u})
            EXPECT_TRUE(drawThroughPass(*this, scale, workers) == reference) << scale << "/" << workers;
    }
}

// Fixed-view keys (gscale 200, g0 29000, g1 0) over a picture whose left
// half is the floor at height 0 (value 29000: key −row) and whose right half
// stands 200 high (value 0): a flat triangle with key −100.5 over the whole
// layer shows only on the left half's rows 0 to 100.
class DepthThroughPass : public PassScene {
public:
    void SetUp() override
    {
        PassScene::SetUp();
        // A skip in the base class only returns from the base's `SetUp`, so it has to be asked for
        // again before the scene is used.
        if (IsSkipped()) return;
        DepthPicture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.depths.resize(size_t{kWidth} * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) picture.depths[y * kWidth + x] = x < kWidth / 2 ? 29000 : 0;
        state.backgroundRecord.depth = std::move(picture);
        state.backgroundRecord.depthFit = DepthFit{200.0f, 29000.0f, 0.0f};
        steps.modelStep = [](LayerFrame& frame) -> Result<bool> {
            // One triangle reaching past twice the width and height covers the whole layer, far
            // corner included, without an inner edge that could leave its own marks in the pixel
            // test.
            const float w = static_cast<float>(frame.target.width), h = static_cast<float>(frame.target.height);
            TriangleStyle style;
            // Static so that the texel outlasts the step: the triangle only points at it and may
            // be drawn from the queue later.
            static const uint8_t white[4] = {255, 255, 255, 255};
            QM_TRY(frame.target.addTriangle({white, 1, 1}, style,
                                            {{{-1.0f, -1.0f, kKey}, {2.0f * w + 2.0f, -1.0f, kKey},
                                              {-1.0f, 2.0f * h + 2.0f, kKey}}},
                                            {}, {}));
            return true;
        };
    }

    static constexpr uint32_t kWidth = 160;
    static constexpr uint32_t kHeight = 140;
    // Halfway between the floor's keys at rows 100 and 101, so no row depends on how equal keys
    // are decided.
    static constexpr float kKey = -100.5f;
};

TEST_F(DepthThroughPass, ATriangleIsHiddenWhereTheBackgroundIsNearer)
{
    for (const uint32_t scale : {1u, 3u}) {
        SCOPED_TRACE(scale);
        LayerState& layer = make(scale, kWidth, kHeight);
        ++harness.world.tickCounter;
        ASSERT_TRUE(frame().ok());
        ASSERT_TRUE(lastStatus.ok());
        const LayerTarget& target = layer.target;
        size_t wrong = 0;
        for (uint32_t y = 0; y < target.height; ++y)
            for (uint32_t x = 0; x < target.width; ++x) {
                // Each logical pixel stands for a block of scale by scale pixels. At scale 3, rows
                // 300 to 302 are logical row 100 and still shown, and row 303 is row 101 and
                // hidden.
                const uint32_t logicalX = x / scale, logicalY = y / scale;
                const bool shown = logicalX < kWidth / 2 && logicalY <= 100;
                wrong += (target.colour.data[uint64_t{y} * target.width + x] != 0) != shown;
            }
        // Mismatches are summed and checked once, as scale 3 has 201600 pixels and a message for
        // each would drown the result.
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(DepthThroughPass, ASecondFrameAtTheSameScrollTakesTheKeysCache)
{
    LayerState& layer = make(1, kWidth, kHeight);
    ASSERT_TRUE(frame().ok());
    EXPECT_TRUE(layer.keysCache.valid);
    // The picture changes under the cache: a frame at the same scroll still
    // shows the cached keys, one at another scroll computes them again.
    for (uint16_t& value : state.backgroundRecord.depth->depths) value = 0;
    ++harness.world.tickCounter;
    ASSERT_TRUE(frame().ok());
    EXPECT_NE(layer.target.colour.data[10 * layer.target.width + 10], 0u);
    // At row 50 the floor's key is -50, and the triangle's smaller -100.5 is nearer and replaces
    // it. At row 120 the floor's -120 is the nearer one and stays.
    EXPECT_FLOAT_EQ(layer.target.depth.data[50 * layer.target.width + 10], kKey);  // the triangle's
    EXPECT_FLOAT_EQ(layer.target.depth.data[120 * layer.target.width + 10], -120.0f);
    ASSERT_TRUE(frame({0.0f, 1.0f}).ok());
    EXPECT_EQ(layer.target.colour.data[10 * layer.target.width + 10], 0u);
    // With the picture now 200 high everywhere, the key at row 120 lies near -320, well apart from
    // the cached -120.
    EXPECT_LT(layer.target.depth.data[120 * layer.target.width + 10], -300.0f);
}

// After the first frame has grown the queue, the scratch, the keys cache and
// the frame arena, a frame (pool of three, scale 2, background depth, a
// model, an effect layer, the arena used) allocates nothing on the heap.
TEST_F(DepthThroughPass, AfterTheFirstFrameThePassAllocatesNothing)
{
    ThreadPool threads(3);
    LayerPass pooled(RasterPool(&threads), &sections);
    pooled.setSteps(steps);
    ASSERT_TRUE(pooled.createTextures(state, 2, kWidth, kHeight).ok());
    // Model, poses and texture are made outside the step, because their vectors would otherwise be
    // allocated within the counted frames.
    const CachedModel model = qm::testing::preparedModel(fixtures::skinnedModel());
    const ModelPoses poses = posesOf(model);
    const PassChecker checker;
    size_t arenaCapacity = 0;
    steps.modelStep = [&](LayerFrame& frame) -> Result<bool> {
        bool ok = false;
        // Takes a sizeable block from the frame arena, so that the test also covers an arena in
        // real use. The capacity is noted after it, to show later that the arena no longer grows.
        const std::span<LayerLight> lights = frame.arena.make<LayerLight>(900, ok);
        if (!ok) return Error::OutOfMemory;
        frame.target.lights = lights;
        arenaCapacity = frame.arena.capacity();
        return submitScene(frame, model, poses, checker.texels());
    };
    // 320 by 280 is the 160 by 140 layer at scale 2.
    auto made = platform::Texture::create(*screen.renderer, platform::TextureFormat::Rgba,
                                          platform::TextureAccess::Target, 320, 280);
    ASSERT_TRUE(made.ok());
    platform::Texture* created = &shown.emplace(std::move(made).value());
    ASSERT_TRUE(screen.renderer->setTarget(created).ok());
    // The first frames also warm the GL driver, which compiles its shaders
    // with a heap of its own on first use: only later frames are counted.
    for (int warm = 0; warm < 6; ++warm) {
        ++harness.world.tickCounter;
        ASSERT_TRUE(pooled.render(state, *screen.renderer, {0.0f, 0.0f}).ok());
    }
    const size_t firstCapacity = arenaCapacity;
    for (int frameNumber = 0; frameNumber < 3; ++frameNumber) {
        ++harness.world.tickCounter;
        countingNew::start();
        const Status drawn = pooled.render(state, *screen.renderer, {0.0f, 0.0f});
        // Counting stops before the first assertion, so that neither the test framework's own
        // allocations nor an early return with counting still on can disturb the result.
        const uint64_t allocations = countingNew::stop();
        ASSERT_TRUE(drawn.ok());
        // Six warming frames came before, so the first counted one is frame 7.
        EXPECT_EQ(allocations, 0u) << "frame " << frameNumber + 7;
        EXPECT_TRUE(layerOf(state)->hasContent);
        EXPECT_EQ(arenaCapacity, firstCapacity);
    }
    // The renderer lets go of the texture while the fixture still holds it.
    ASSERT_TRUE(screen.renderer->setTarget(nullptr).ok());
    state.deinit();
}

} // namespace
} // namespace qm::layer
