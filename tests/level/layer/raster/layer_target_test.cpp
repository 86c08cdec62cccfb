/*
 * These tests check how a LayerTarget gets and gives back its buffers, and how LayerPass ties such
 * a target to three streaming textures in a PlayState. A counting allocator follows each buffer
 * and can refuse a chosen call, so the tests can show that success, size overflow and failure
 * part-way all end with nothing left allocated. The texture tests need a real renderer and are
 * skipped where no display can be opened.
 */
#include "level/layer/pass/layer_pass.h"
#include "level/layer/raster/layer_target.h"

#include "../../../app/hidden_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace qm::layer {
namespace {

// Counts what is handed out and refuses the call numbered `refuse` (from 0).
class CountingAllocator final : public BufferAllocator {
public:
    // Calls are numbered from 0, so -1 matches none and refuses nothing.
    int refuse = -1;
    int calls = 0;
    long live = 0;
    void* allocate(size_t bytes) noexcept override
    {
        // A refused call is counted in calls but not in live. Releasing a buffer that was never
        // handed out would therefore drive live below 0, and a leak would leave it above.
        if (calls++ == refuse) return nullptr;
        ++live;
        return ::operator new(bytes, std::nothrow);
    }
    void release(void* memory, size_t) noexcept override
    {
        --live;
        ::operator delete(memory);
    }
};

// The render size is the scale times the width and height. The first column's base is the centre
// of the first render pixel in unscaled units, 0.5 / scale, so scale 3 gives 1/6.
struct TargetCase {
    uint32_t scale, width, height;
    uint32_t renderWidth, renderHeight;
    bool lowDepth;
    float firstColumnBase;
};

TEST(LayerTarget, CreateGivesBuffersOfTheRenderSize)
{
    const TargetCase cases[] = {
        {1, 640, 480, 640, 480, false, 0.5f},
        {3, 700, 520, 2100, 1560, true, 1.0f / 6.0f},
        {2, 640, 480, 1280, 960, true, 0.25f},
    };
    for (const TargetCase& c : cases) {
        CountingAllocator allocator;
        LayerTarget target;
        ASSERT_TRUE(target.create(c.scale, c.width, c.height, allocator).ok());
        EXPECT_TRUE(target.created);
        EXPECT_EQ(target.width, c.renderWidth);
        EXPECT_EQ(target.height, c.renderHeight);
        EXPECT_EQ(target.colour.count, uint64_t{c.renderWidth} * c.renderHeight);
        EXPECT_EQ(target.hasLowDepth, c.lowDepth);
        // The low-resolution depth exists only in the cases with a scale above 1, and it has the
        // unscaled size. The background cache has that size at every scale, and the mask is 512 ×
        // 512 whatever the target's size.
        EXPECT_EQ(target.lowDepthStore.count, c.lowDepth ? uint64_t{c.width} * c.height : 0u);
        EXPECT_EQ(target.bgDepthCache.count, uint64_t{c.width} * c.height);
        EXPECT_EQ(target.mask.count, 512u * 512u);
        EXPECT_FLOAT_EQ(target.columns.data[0].base, c.firstColumnBase);
        // A new target starts with infinite depth and zero colour, so it can be drawn to without a
        // separate clear.
        EXPECT_TRUE(std::isinf(target.depth.data[0]));
        EXPECT_EQ(target.colour.data[target.colour.count - 1], 0u);
        EXPECT_TRUE(target.rects[0].empty());
        EXPECT_EQ(target.rectCount, 0u);
        EXPECT_FLOAT_EQ(target.ambient[0], 0.3f);
        EXPECT_FLOAT_EQ(target.directional[2], 0.5f);
        // c1 is an index up to 255, and the last columns must not step past it.
        for (uint64_t i = 0; i < target.columns.count; ++i) EXPECT_LE(target.columns.data[i].c1, 255u);
        target.deinit(allocator);
        EXPECT_EQ(allocator.live, 0);
        EXPECT_FALSE(target.created);
    }
}

TEST(LayerTarget, ColumnTableAtScaleOne)
{
    const GridEntry first = gridEntry(0, 1, 640);
    // The pixel centre 0.5 is mapped from 640 columns onto 255 steps and gives about 0.199,
    // between entries 0 and 1. Column 639 gives 639.5 * 255 / 640, about 254.8, between 254 and
    // 255.
    EXPECT_FLOAT_EQ(first.frac, 0.5f * 255.0f / 640.0f);
    EXPECT_EQ(first.c0, 0u);
    EXPECT_EQ(first.c1, 1u);
    const GridEntry last = gridEntry(639, 1, 640);
    EXPECT_EQ(last.c0, 254u);
    EXPECT_EQ(last.c1, 255u);
}

TEST(LayerTarget, OverflowingSizeIsOutOfMemory)
{
    CountingAllocator allocator;
    LayerTarget target;
    // 4 * 0xFFFFFFFF does not fit in 32 bits, and it has to be refused before a wrapped, smaller
    // size is allocated. A scale of 0 is reported with the same error.
    EXPECT_EQ(target.create(4, 0xFFFFFFFFu, 2, allocator).error(), Error::OutOfMemory);
    EXPECT_EQ(target.create(0, 640, 480, allocator).error(), Error::OutOfMemory);
    EXPECT_FALSE(target.created);
    EXPECT_EQ(allocator.live, 0);
}

class LayerTextures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip ends only the test body. GoogleTest still calls TearDown, so close also runs
        // after an open that failed.
        if (!screen.open("layer textures").ok()) GTEST_SKIP() << "no display";
    }
    void TearDown() override { screen.close(); }
    testing::HiddenRenderer screen;
};

TEST_F(LayerTextures, CreateMakesThreeStreamingTexturesAndAWholeUpload)
{
    CountingAllocator allocator;
    {
        LayerPass pass(RasterPool(nullptr), nullptr, allocator);
        level::PlayState state;
        state.renderer = screen.renderer.get();
        const size_t before = screen.renderer->liveTextures();
        // The second round creates over the first. The count must stay at three above the start,
        // so the old textures have to go when the new ones are made.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(pass.createTextures(state, 2, 660, 500).ok());
            LayerState* layer = layerOf(state);
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(screen.renderer->liveTextures(), before + 3);
            ASSERT_TRUE(layer->layerTexture.has_value());
            EXPECT_EQ(layer->layerTexture->width(), 1320);
            EXPECT_EQ(layer->additiveTexture->blendMode(), platform::BlendMode::Additive);
            EXPECT_EQ(layer->screenTexture->blendMode(), platform::BlendMode::Screen);
            EXPECT_EQ(layer->layerTexture->scaleMode(), platform::ScaleMode::Nearest);
            EXPECT_EQ(layer->uploadedCount, 1u);
            // The first upload covers the whole target, 2 * 660 by 2 * 500, because new textures
            // hold no earlier frame to add to.
            EXPECT_EQ(layer->uploadedRects[0], (PixelRect{0, 0, 1320, 1000}));
            EXPECT_EQ(state.additiveUploaded.maxX, 1320u);
            EXPECT_EQ(state.layerScale, 2u);
            EXPECT_EQ(state.layerWidth, 660u);
        }
        // The textures are given back here, while the renderer is still open; the fixture closes
        // it only after the test body.
        state.deinit();
        EXPECT_EQ(screen.renderer->liveTextures(), before);
    }
    EXPECT_EQ(allocator.live, 0);
}

TEST_F(LayerTextures, AFailedAllocationAtEveryStepLeavesNothing)
{
    // Steps 0 to 8 each refuse one allocation of the second creation, so a creation at scale 2
    // makes at least nine of them.
    for (int step = 0; step < 9; ++step) {
        CountingAllocator allocator;
        LayerPass pass(RasterPool(nullptr), nullptr, allocator);
        level::PlayState state;
        state.renderer = screen.renderer.get();
        const size_t before = screen.renderer->liveTextures();
        // A first creation succeeds so that the failing one meets a state already in use. The old
        // buffers and textures must be gone afterwards too, not just the new ones.
        ASSERT_TRUE(pass.createTextures(state, 2, 640, 480).ok());
        allocator.refuse = allocator.calls + step;
        EXPECT_EQ(pass.createTextures(state, 2, 640, 480).error(), Error::OutOfMemory) << "step " << step;
        LayerState* layer = layerOf(state);
        ASSERT_NE(layer, nullptr);
        EXPECT_FALSE(layer->target.created);
        EXPECT_FALSE(layer->layerTexture.has_value());
        EXPECT_EQ(screen.renderer->liveTextures(), before);
        EXPECT_EQ(allocator.live, 0) << "step " << step;
        state.deinit();
    }
}

} // namespace
} // namespace qm::layer
