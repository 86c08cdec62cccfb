// The layer pass as a whole: preconditions, frame reuse, clearing by dirty
// rows, the upload of the merged rectangles, the explicit destination, the
// timing sections and the failures.
#include "level/layer/pass/layer_pass.h"
#include "level/layer/raster/layer_upload.h"

#include "layer_pass_scene.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace qm::layer {
namespace {

using frameTime::Section;
using scene::coveringTriangle;
using scene::PassScene;

// Rows are stored one after another, target.width pixels each, so (10, 10) in a 64 wide target is
// element 650. There is no bounds check; callers must stay inside the target.
uint32_t colourAt(const LayerTarget& target, uint32_t x, uint32_t y) { return target.colour.data[y * target.width + x]; }

TEST(LayerRects, MergeJoinsOnlyStrictOverlaps)
{
    struct Row {
        const char* name;
        std::vector<PixelRect> rects;
        std::vector<PixelRect> merged;
    };
    // Maximum edges are exclusive, so rectangles that touch share no pixel and stay apart. In the
    // chain row the first two are disjoint until {3, 0, 11, 2} bridges them. In the row after it,
    // the last two unite to {0, 0, 21, 4}, which now overlaps the first from x = 20, so one pass
    // over the pairs is not enough.
    const Row rows[] = {
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
        {"touching at an edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"touching at a corner", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 10, 10}, {10, 10, 20, 20}}},
        {"a chain the first sweep joins late",
         {{0, 0, 4, 4}, {10, 0, 14, 4}, {3, 0, 11, 2}},
         {{0, 0, 14, 4}}},
        {"a union that reaches an earlier one", {{20, 0, 30, 4}, {0, 0, 4, 4}, {3, 0, 21, 2}}, {{0, 0, 30, 4}}},
        {"one", {{1, 2, 3, 4}}, {{1, 2, 3, 4}}},
        {"none", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<PixelRect> rects = row.rects;
        // mergeRects works in place and returns how many rectangles remain at the front; the
        // resize drops the leftovers behind them.
        rects.resize(mergeRects(rects));
        // The order of the merged rectangles is not part of the contract, so they are sorted by
        // their minimum corner. Expected lists above must be written in that order.
        auto byCorner = [](const PixelRect& a, const PixelRect& b) {
            return std::tie(a.minX, a.minY) < std::tie(b.minX, b.minY);
        };
        std::sort(rects.begin(), rects.end(), byCorner);
        EXPECT_EQ(rects, row.merged);
    }
}

TEST_F(PassScene, APreconditionMissingDrawsNothingAndSetsTheDrawTick)
{
    struct Row {
        const char* name;
        std::function<void(PassScene&)> breakIt;
    };
    // Each row takes away one thing the pass needs before it can draw. A missing piece is a quiet
    // no-op with an ok status, not an error.
    const Row rows[] = {
        {"no layer", [](PassScene& s) { s.state.layer.reset(); }},
        {"target not created", [](PassScene& s) { layerOf(s.state)->target.deinit(heapAllocator()); }},
        {"no model cache", [](PassScene& s) { s.state.modelCache = nullptr; }},
        {"no layer texture", [](PassScene& s) { layerOf(s.state)->layerTexture.reset(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row destroyed part of the state, so the layer is rebuilt and the model
        // cache put back; otherwise a row would test two missing pieces at once.
        make(1);
        state.modelCache = &models;
        steps.triangles = {coveringTriangle(4, 4, 20, 20)};
        steps.modelCalls = 0;
        harness.world.tickCounter = 77;
        // Starting from 0 with the world at tick 77 proves that the pass wrote the draw tick in
        // this frame, even though it drew nothing.
        state.lastDrawTick = 0;
        row.breakIt(*this);
        auto read = frame();
        ASSERT_TRUE(read.ok());
        EXPECT_TRUE(lastStatus.ok());
        EXPECT_EQ(steps.modelCalls, 0);
        EXPECT_TRUE(allBlue(*read));
        EXPECT_EQ(state.lastDrawTick, 77u);
    }
}

TEST_F(PassScene, AFrameWithNothingToDrawUploadsAndShowsNothing)
{
    LayerState& layer = make(1);
    // The tick stays the same between the rounds, so round 0 runs the model step and round 1 takes
    // the reuse path. Both must leave the pending upload rectangle alone.
    for (int round = 0; round < 2; ++round) {
        auto read = frame();
        ASSERT_TRUE(read.ok());
        EXPECT_TRUE(lastStatus.ok());
        EXPECT_TRUE(allBlue(*read)) << "round " << round;
        EXPECT_FALSE(layer.hasContent);
        // The whole-texture rectangle of createTextures waits for the first drawn frame.
        EXPECT_EQ(layer.uploadedCount, 1u);
        EXPECT_EQ(layer.uploadedRects[0], (PixelRect{0, 0, 64, 48}));
    }
    EXPECT_EQ(steps.modelCalls, 1);  // the second frame reused the key
    EXPECT_EQ(sections.count(Section::Upload), 0);
}

TEST_F(PassScene, ADrawnFrameUploadsItsRectanglesAndShowsTheLayer)
{
    LayerState& layer = make(1);
    // The corners work out as (8, 8), (33, 8) and (8, 25), more than the box asked for. Pixel (10,
    // 10) is inside and (60, 44) is well outside.
    steps.triangles = {coveringTriangle(8, 8, 20, 16)};
    auto read = frame();
    ASSERT_TRUE(read.ok());
    ASSERT_TRUE(lastStatus.ok());
    EXPECT_TRUE(layer.hasContent);
    EXPECT_FALSE(blue(*read, 10, 10));
    // The low byte of a pixel is red, and 230 is the red of the single texel the step double draws
    // with.
    EXPECT_EQ(colourAt(layer.target, 10, 10) & 0xFFu, 230u);
    // The first drawn frame uploaded the whole texture: the rest shows clear, so the target's blue.
    EXPECT_TRUE(blue(*read, 60, 44));
    ASSERT_EQ(layer.uploadedCount, 1u);
    // What is remembered for the next frame is this frame's own rectangle, not the whole-texture
    // one that was just uploaded.
    EXPECT_EQ(layer.uploadedRects[0], layer.target.rects[1]);
    EXPECT_FALSE(layer.uploadedRects[0].empty());
    EXPECT_EQ(sections.count(Section::Begin), 1);
    EXPECT_EQ(sections.count(Section::Models), 1);
    EXPECT_EQ(sections.count(Section::Upload), 1);
    EXPECT_EQ(state.lastDrawTick, harness.world.tickCounter);
}

TEST_F(PassScene, TheNextDrawnFrameUploadsTheLastRectanglesToo)
{
    LayerState& layer = make(1);
    steps.triangles = {coveringTriangle(4, 4, 10, 10)};
    ASSERT_TRUE(frame().ok());
    // Without a new tick the key would match and the second frame would show the old textures,
    // never reaching the new triangle.
    ++harness.world.tickCounter;
    steps.triangles = {coveringTriangle(40, 30, 50, 36)};
    auto read = frame();
    ASSERT_TRUE(read.ok());
    // The first triangle's pixels were cleared and uploaded again: gone from the texture.
    EXPECT_TRUE(blue(*read, 5, 5));
    EXPECT_FALSE(blue(*read, 42, 31));
    EXPECT_EQ(colourAt(layer.target, 5, 5), 0u);
}

TEST_F(PassScene, AnUnchangedKeyShowsTheTexturesAgainWithoutTouchingABuffer)
{
    LayerState& layer = make(1);
    steps.triangles = {coveringTriangle(8, 8, 20, 16)};
    ASSERT_TRUE(frame().ok());
    // A pixel the pass would clear (inside the drawn rows) stays as it is.
    layer.target.colour.data[9 * 64 + 9] = 0x12345678u;
    auto read = frame();
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(lastStatus.ok());
    EXPECT_EQ(steps.modelCalls, 1);
    EXPECT_EQ(layer.target.colour.data[9 * 64 + 9], 0x12345678u);
    EXPECT_FALSE(blue(*read, 10, 10));  // the textures drawn again

    // With reuse switched off, the same unchanged key no longer saves the work and the model step
    // runs again.
    state.reuseFrames = 0;
    ASSERT_TRUE(frame().ok());
    EXPECT_EQ(steps.modelCalls, 2);
}

TEST_F(PassScene, EveryPartOfTheKeyStartsAFullPass)
{
    struct Row {
        const char* name;
        std::function<void(PassScene&)> change;
        // The scroll is an argument of the second frame rather than part of the state, so the two
        // scroll rows have an empty change and differ here. The first frame uses a zero scroll.
        platform::FPoint scroll;
    };
    const Row rows[] = {
        {"tick", [](PassScene& s) { ++s.harness.world.tickCounter; }, {0.0f, 0.0f}},
        {"scroll x", [](PassScene&) {}, {0.5f, 0.0f}},
        {"scroll y", [](PassScene&) {}, {0.0f, -1.0f}},
        {"shadows", [](PassScene& s) { s.state.shadows ^= 1; }, {0.0f, 0.0f}},
        {"view paused", [](PassScene& s) { s.state.viewPaused ^= 1; }, {0.0f, 0.0f}},
        {"a new target", [](PassScene& s) { s.make(1); }, {0.0f, 0.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        make(1);
        steps.triangles = {coveringTriangle(8, 8, 20, 16)};
        ASSERT_TRUE(frame().ok());
        // The call count runs on across the rows, so each row compares against its own starting
        // value and expects exactly one more call.
        const int before = steps.modelCalls;
        row.change(*this);
        ASSERT_TRUE(frame(row.scroll).ok());
        EXPECT_EQ(steps.modelCalls, before + 1);
    }
}

TEST_F(PassScene, ClearingTouchesOnlyTheRowsDrawnLastFrame)
{
    for (const uint32_t scale : {1u, 2u}) {
        SCOPED_TRACE(scale);
        LayerState& layer = make(scale);
        LayerTarget& target = layer.target;
        steps.triangles = {coveringTriangle(8, 10, 30, 20)};
        ASSERT_TRUE(frame().ok());
        // A copy, because the next frame empties target.rects[0] while the rows below are still
        // derived from this one.
        const PixelRect drawn = target.rects[0];
        ASSERT_FALSE(drawn.empty());
        const uint32_t inside = drawn.minY + 1;
        // maxY is exclusive, so this row lies past the drawn ones with one row to spare. The
        // assertion after it keeps the direct writes inside the buffers.
        const uint32_t below = drawn.maxY + 2;
        ASSERT_LT(below, target.height);
        // Markers in a row that was not drawn: a clear that ran over the whole buffer would wipe
        // them.
        target.colour.data[uint64_t{below} * target.width] = 0xFFu;
        target.depth.data[uint64_t{below} * target.width] = 5.0f;
        ++harness.world.tickCounter;
        // With nothing submitted in the second frame, whatever the buffers hold afterwards comes
        // from the clearing and the background depth, not from new triangles.
        steps.triangles.clear();
        ASSERT_TRUE(frame().ok());
        EXPECT_EQ(colourAt(target, 10, inside), 0u);
        EXPECT_EQ(colourAt(target, 0, below), 0xFFu);
        EXPECT_TRUE(target.rects[0].empty());
        EXPECT_EQ(target.rectCount, 0u);
        if (scale >= 2) {
            // At scale 2 a cleared depth is NaN, and the marker of 5 below the drawn rows
            // survives, so the depth clear is limited to the same rows as the colour.
            EXPECT_TRUE(std::isnan(target.depth.data[uint64_t{inside} * target.width + 10]));
            EXPECT_EQ(target.depth.data[uint64_t{below} * target.width], 5.0f);
        } else {
            // At scale 1 the background depth rewrites all of it (no depth: +infinity).
            EXPECT_TRUE(std::isinf(target.depth.data[uint64_t{below} * target.width]));
        }
    }
}

TEST_F(PassScene, TheEffectLayersClearTheirRowsAndUploadWithTheLastRectangle)
{
    LayerState& layer = make(1);
    // The corners are (30, 20), (51, 20) and (30, 41), so the pixel at x = 32, y = 25 checked
    // below is covered. It lies clear of the small main triangle.
    scene::SubmittedTriangle glow = coveringTriangle(30, 20, 40, 30);
    glow.layer = LayerBuffer::Additive;
    steps.triangles = {coveringTriangle(2, 2, 6, 6), glow};
    ASSERT_TRUE(frame().ok());
    LayerTarget& target = layer.target;
    EXPECT_NE(target.additive.data[25 * 64 + 32], 0u);
    // The additive texture is uploaded by the effect rectangle, kept apart from the main layer's
    // rectangles, and the state remembers what was sent.
    EXPECT_EQ(state.additiveUploaded.minX, target.rects[kEffectRect].minX);
    EXPECT_EQ(state.additiveUploaded.maxY, target.rects[kEffectRect].maxY);

    ++harness.world.tickCounter;
    steps.triangles = {coveringTriangle(2, 2, 6, 6)};
    ASSERT_TRUE(frame().ok());
    EXPECT_EQ(target.additive.data[25 * 64 + 32], 0u);
    // The step double sets this flag but does not lower it, so the pass itself must reset it at
    // the start of a frame's drawing.
    EXPECT_FALSE(target.additiveUsed);
    EXPECT_TRUE(target.rects[kEffectRect].empty());
}

TEST_F(PassScene, TheFiveSectionsReachTheSink)
{
    make(1);
    // The shadow steps need a lights record; the second half of the test removes it and the shadow
    // raster is no longer called. shadowRan makes the double report 12 pixels tested and 3 hidden,
    // which must come out as the lit and cut counts.
    state.backgroundRecord.lights.emplace();
    state.shadows = 1;
    steps.shadowRan = true;
    ASSERT_TRUE(frame().ok());
    EXPECT_TRUE(lastStatus.ok());
    for (const Section section : {Section::Begin, Section::Shadow, Section::Models, Section::Mix, Section::Upload})
        EXPECT_EQ(sections.count(section), 1) << static_cast<int>(section);
    EXPECT_EQ(sections.count(Section::Rest), 0);
    EXPECT_EQ(steps.shadowCalls, 1);
    ASSERT_TRUE(state.shadowCounts);
    EXPECT_EQ(state.shadowCounts->lit, 12u);
    EXPECT_EQ(state.shadowCounts->cutByBackground, 3u);

    // Without a lights file there are no shadow steps, and no counts.
    state.backgroundRecord.lights.reset();
    ++harness.world.tickCounter;
    ASSERT_TRUE(frame().ok());
    EXPECT_EQ(steps.shadowCalls, 1);
    // The sink adds up over both frames, so a count still at 1 means the second frame had no mix
    // section. The counts are dropped too, rather than left over from the earlier frame.
    EXPECT_EQ(sections.count(Section::Mix), 1);
    EXPECT_FALSE(state.shadowCounts);
}

TEST_F(PassScene, ALockThatFailsIsAnSdlErrorWithTheDrawTickSet)
{
    LayerState& layer = make(1);
    // A static texture cannot be locked.
    auto fixed = platform::Texture::create(*screen.renderer, platform::TextureFormat::Rgba,
                                           platform::TextureAccess::Static, 64, 48);
    ASSERT_TRUE(fixed.ok());
    // The replacement has the layer's size and satisfies the precondition that a texture exists,
    // so the frame gets as far as the upload before it fails.
    layer.layerTexture.emplace(std::move(fixed).value());
    steps.triangles = {coveringTriangle(8, 8, 20, 16)};
    harness.world.tickCounter = 9;
    log::Capture capture;
    // frame() returns the result of reading the pixels back, which succeeds here. The status of
    // the pass itself is in lastStatus.
    ASSERT_TRUE(frame().ok());
    EXPECT_EQ(lastStatus.error(), Error::Sdl);
    EXPECT_NE(capture.text().find("SDL: "), std::string::npos) << capture.text();
    EXPECT_EQ(state.lastDrawTick, 9u);
    // The upload section is reported even though the upload failed.
    EXPECT_EQ(sections.count(Section::Upload), 1);
}

TEST_F(PassScene, AModelStepErrorIsReturnedUnchanged)
{
    make(1);
    steps.modelStep = [](LayerFrame&) -> Result<bool> { return Error::BadSyntax; };
    harness.world.tickCounter = 12;
    ASSERT_TRUE(frame().ok());
    EXPECT_EQ(lastStatus.error(), Error::BadSyntax);
    EXPECT_EQ(state.lastDrawTick, 12u);
    // The target outlives the failed frame, so an early return must not leave it in its deferring
    // state.
    EXPECT_FALSE(layerOf(state)->target.deferring);
}

TEST_F(PassScene, PresentUsesTheLayersLogicalSizeWhateverTheViewport)
{
    LayerState& layer = make(1, 32, 24);
    // Fills the layer with opaque white; count is in pixels, hence the 4 bytes each.
    std::memset(layer.target.colour.data, 0xFF, layer.target.colour.count * 4);
    ASSERT_TRUE(upload(*layer.layerTexture, layer.target.colour.data, layer.target.width,
                       {0, 0, layer.target.width, layer.target.height})
                    .ok());
    ASSERT_TRUE(screen.renderer->setTarget(&*shown).ok());
    ASSERT_TRUE(screen.renderer->setDrawColour({0, 0, 255, 255}).ok());
    ASSERT_TRUE(screen.renderer->clear().ok());
    PresentedLayer presented;
    presented.layer = &*layer.layerTexture;
    // Half the layer's 32 by 24 pixels each way. The shown target is also 32 by 24, so stretching
    // the layer over the whole target would cover the pixels expected to stay blue. (15, 11) is
    // the last pixel covered, and x = 16 and y = 12 are the first outside.
    presented.width = 16;
    presented.height = 12;
    ASSERT_TRUE(present(*screen.renderer, presented).ok());
    auto read = screen.renderer->readPixels();
    ASSERT_TRUE(screen.renderer->setTarget(nullptr).ok());
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(blue(*read, 15, 11));
    EXPECT_TRUE(blue(*read, 16, 11));
    EXPECT_TRUE(blue(*read, 15, 12));
}

// Every pixel's four bytes differ from its neighbours' and from the other
// picture's, alpha included.
uint32_t patterned(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned multiplication wraps, which is well defined. The shift then folds the high bits
    // down so that the low bytes vary as well.
    const uint32_t v = (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u) ^ (seed * 0xC2B2AE3Du);
    return v ^ (v >> 15);
}

TEST_F(PassScene, UploadWritesExactlyTheRectanglesBytes)
{
    constexpr uint32_t kWidth = 32;
    constexpr uint32_t kHeight = 24;
    const PixelRect rows[] = {
        {0, 0, kWidth, kHeight}, // the whole texture
        {4, 2, 10, 8},           // inside, rows shorter than the pitch
        {7, 0, 8, kHeight},      // one column
        {0, 23, kWidth, 24},     // the last row
        {25, 13, 32, 24},        // the far corner
        {},                      // empty: nothing changes
        {5, 5, 5, 9},            // no columns
    };
    // make() also creates the shown target at this size, so each texture pixel lands on exactly
    // one target pixel.
    LayerState& layer = make(1, kWidth, kHeight);
    LayerTarget& target = layer.target;
    platform::Texture& texture = *layer.layerTexture;
    // Drawn without blending or filtering, the texture's bytes come out as they are.
    ASSERT_TRUE(texture.setBlendMode(platform::BlendMode::None).ok());
    ASSERT_TRUE(texture.setScaleMode(platform::ScaleMode::Nearest).ok());
    for (const PixelRect& rect : rows) {
        SCOPED_TRACE(::testing::Message() << rect.minX << "," << rect.minY << "," << rect.maxX << "," << rect.maxY);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) target.colour.data[y * kWidth + x] = patterned(x, y, 1);
        // Resets the whole texture to picture 1, since the previous row left part of picture 2 in
        // it.
        ASSERT_TRUE(upload(texture, target.colour.data, kWidth, {0, 0, kWidth, kHeight}).ok());
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) target.colour.data[y * kWidth + x] = patterned(x, y, 2);
        // The buffer now holds picture 2 everywhere, so a byte copied from outside the rectangle
        // or from a wrong row shows up as a mismatch.
        ASSERT_TRUE(upload(texture, target.colour.data, kWidth, rect).ok());

        ASSERT_TRUE(screen.renderer->setTarget(&*shown).ok());
        // No clear is needed first: the layer covers the whole target and is drawn without
        // blending.
        PresentedLayer presented{&texture, nullptr, nullptr, false, false, kWidth, kHeight};
        ASSERT_TRUE(present(*screen.renderer, presented).ok());
        auto read = screen.renderer->readPixels();
        ASSERT_TRUE(screen.renderer->setTarget(nullptr).ok());
        ASSERT_TRUE(read.ok());
        int wrong = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // Minimum edges are inclusive and maximum edges exclusive. For the two empty
                // rectangles no pixel passes, as x >= 5 and x < 5 cannot both hold, so picture 1
                // is expected throughout.
                const bool inside = x >= rect.minX && x < rect.maxX && y >= rect.minY && y < rect.maxY;
                const uint32_t expected = patterned(x, y, inside ? 2 : 1);
                uint32_t got = 0;
                // Copying the four bytes compares them in memory order, the same way the buffer's
                // words were uploaded.
                std::memcpy(&got, read->rgba.data() + (size_t{y} * kWidth + x) * 4, 4);
                // Each mismatch is counted, but the first three alone are printed, so a broken
                // upload does not flood the log with up to 768 pixels.
                if (got != expected && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
} // namespace qm::layer
