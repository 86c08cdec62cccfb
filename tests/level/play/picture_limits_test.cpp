// A level at its picture formats' limits, made from small files: both
// pictures decode, and the level opens and draws its background holding one
// decoded copy of each picture besides the background's texture.
#include "level/level_rig.h"

#include "fixtures/level_writer.h"
#include "level/play/level_load.h"
#include "level/play/play_state.h"
#include "level/view/upscale.h"
#include "loaders/graphics/depth_picture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_HEAP_HOOKS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace qm {
namespace {

// The most heap bytes held at once while a watch is on, counted from where it began.
struct PeakWatch {
    static inline std::atomic<bool> on{false};
    static inline std::atomic<int64_t> held{0};
    static inline std::atomic<int64_t> peak{0};

#ifdef QM_HEAP_HOOKS
    static void allocated(const volatile void*, size_t size)
    {
        if (!on.load(std::memory_order_relaxed)) return;
        const int64_t now = held.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
        for (int64_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
    }
    static void freed(const volatile void* pointer)
    {
        if (!on.load(std::memory_order_relaxed) || pointer == nullptr) return;
        held.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(pointer))));
    }
#endif

    static bool start()
    {
#ifdef QM_HEAP_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
        held = 0;
        peak = 0;
        on = true;
        return installed;
#else
        return false;
#endif
    }
    static int64_t stop()
    {
        on = false;
        return peak.load();
    }
};

using LevelAtPictureLimits = testing::LevelRig;

TEST_F(LevelAtPictureLimits, PicturesDecodeAndTheLevelOpensHoldingOneCopyOfEach)
{
    archives.erase("L01/sprite.dat");
    archives.erase("L01/other.dat");
    const fixtures::LevelFiles bomb = fixtures::bombLevel();
    fixtures::addLevelEntries(archives, kLevel, bomb);
    writeLevel();
    EXPECT_LT(bomb.background.size() + bomb.depth.size(), size_t{70} * 1024);
    // The level opens and its background is asked for at a render scale of 2,
    // as the first frame in a window twice the frame's size does.
    if (!PeakWatch::start()) GTEST_SKIP() << "no heap hooks in this build";
    auto loaded = level::loadContents(sources(), world);
    upscale::Scaled drawn;
    if (loaded.ok()) {
        const uint32_t factor = upscale::factor();
        upscale::setFactor(2);
        drawn = upscale::texture((*loaded)->background, renderer(), 0);
        upscale::setFactor(factor);
    }
    const int64_t peak = PeakWatch::stop();
    ASSERT_TRUE(loaded.ok()) << errorName(loaded.error());
    const level::PlayState& state = **loaded;
    // Drawn plain, scaled by the renderer: no enlargement of 16,384 a side.
    EXPECT_EQ(drawn.scale, 1.0f);
    ASSERT_EQ(state.background.frameCount(), 1u);
    EXPECT_EQ(state.background.sizes[0], (TextureSize{fixtures::kBombBackgroundSide, fixtures::kBombBackgroundSide}));
    // Both pictures decoded whole.
    ASSERT_TRUE(state.backgroundRecord.depth.has_value());
    const DepthPicture& depth = *state.backgroundRecord.depth;
    EXPECT_EQ(depth.width, fixtures::kBombDepthSide);
    EXPECT_EQ(depth.height, fixtures::kBombDepthSide);
    ASSERT_EQ(depth.depths.size(), size_t{fixtures::kBombDepthSide} * fixtures::kBombDepthSide);
    EXPECT_EQ(depth.depths.back(), fixtures::kBombDepth);
    ASSERT_EQ(state.background.images.size(), 1u);
    EXPECT_EQ(state.background.images[0].width, fixtures::kBombBackgroundSide);

    // The picture's pixels (kept for its enlargements), its texture, and the depths; a little more for the rest.
    const int64_t picture = int64_t{fixtures::kBombBackgroundSide} * fixtures::kBombBackgroundSide * 4;
    const int64_t depths = int64_t{fixtures::kBombDepthSide} * fixtures::kBombDepthSide * 2;
    const int64_t slack = int64_t{64} << 20;
    EXPECT_LE(peak, 2 * picture + depths + slack) << "peak " << (peak >> 20) << " MiB";
}

} // namespace
} // namespace qm
