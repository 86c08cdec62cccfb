// The shadow mask job's strip lists and windows: every texel a triangle
// covers lies in its window, which lies within the texels the job takes
// without windows; every strip lists, in list order, the triangles whose
// windows reach it; eight lanes and four give the same.
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"

#include "plain_raster.h"
#include "shadow_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace qm::layer;

struct Sorted {
    std::vector<std::vector<uint32_t>> strips;
    std::vector<MaskWindow> windows;
};

Sorted sortedStrips(LayerTarget& target, FrameArena& arena, bool wide)
{
    allowWideLanes(wide);
    ShadowMaskJob job;
    job.target = &target;
    arena.reset();
    const bool ok = sortIntoStrips(job, arena);
    allowWideLanes(true);
    Sorted out;
    EXPECT_TRUE(ok);
    if (!ok) return out;
    EXPECT_EQ(job.stripStarts[0], 0u);
    for (uint32_t k = 0; k < kMaskStrips; ++k)
        out.strips.emplace_back(job.stripTris + job.stripStarts[k], job.stripTris + job.stripStarts[k + 1]);
    out.windows.assign(job.windows, job.windows + target.shadowTris.size());
    return out;
}

// The texels the job takes a triangle on without windows: its bounds' floor
// and ceiling within the mask; none for a triangle with a point not finite.
MaskWindow boundingTexels(const ShadowTriangle& tri)
{
    const auto& p = tri.points;
    if (!std::all_of(p.begin(), p.end(), [](float f) { return std::isfinite(f); })) return {};
    const auto first = [](float low) { return static_cast<int16_t>(std::clamp(std::floor(low), 0.0f, 512.0f)); };
    const auto last = [](float high) { return static_cast<int16_t>(std::clamp(std::ceil(high), -1.0f, 511.0f)); };
    return {first(std::min({p[0], p[2], p[4]})), last(std::max({p[0], p[2], p[4]})), first(std::min({p[1], p[3], p[5]})),
            last(std::max({p[1], p[3], p[5]}))};
}

bool empty(const MaskWindow& w) { return w.colFirst > w.colLast || w.rowFirst > w.rowLast; }

void expectSound(const std::vector<ShadowTriangle>& triangles, const Sorted& sorted)
{
    ASSERT_EQ(sorted.windows.size(), triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        SCOPED_TRACE(i);
        const MaskWindow& window = sorted.windows[i];
        const MaskWindow bounds = boundingTexels(triangles[i]);
        if (!empty(window)) {
            EXPECT_GE(window.colFirst, bounds.colFirst);
            EXPECT_LE(window.colLast, bounds.colLast);
            EXPECT_GE(window.rowFirst, bounds.rowFirst);
            EXPECT_LE(window.rowLast, bounds.rowLast);
        }
        // Every texel covered lies in the window (the large triangles, whose
        // bounds are too many texels to try, only keep within them).
        const auto& p = triangles[i].points;
        const float d = (p[2] - p[0]) * (p[5] - p[1]) - (p[4] - p[0]) * (p[3] - p[1]);
        if (empty(bounds) || !(std::fabs(d) >= 1e-6f)) continue;
        if ((bounds.colLast - bounds.colFirst + 1) * (bounds.rowLast - bounds.rowFirst + 1) > 400) continue;
        for (int32_t y = bounds.rowFirst; y <= bounds.rowLast; ++y)
            for (int32_t x = bounds.colFirst; x <= bounds.colLast; ++x)
                if (plain::shadowCovers(triangles[i], d, x, y)) {
                    EXPECT_TRUE(x >= window.colFirst && x <= window.colLast && y >= window.rowFirst && y <= window.rowLast)
                        << x << ", " << y;
                }
    }
    for (uint32_t k = 0; k < kMaskStrips; ++k) {
        std::vector<uint32_t> reaching;
        for (uint32_t i = 0; i < sorted.windows.size(); ++i) {
            const MaskWindow& w = sorted.windows[i];
            if (!empty(w) && w.rowFirst <= static_cast<int32_t>(32 * k + 31) && w.rowLast >= static_cast<int32_t>(32 * k))
                reaching.push_back(i);
        }
        EXPECT_EQ(sorted.strips[k], reaching) << "strip " << k;
    }
}

void expectSame(const Sorted& wide, const Sorted& four)
{
    EXPECT_EQ(wide.strips, four.strips);
    ASSERT_EQ(wide.windows.size(), four.windows.size());
    for (size_t i = 0; i < wide.windows.size(); ++i) {
        const MaskWindow &a = wide.windows[i], &b = four.windows[i];
        EXPECT_TRUE(a.colFirst == b.colFirst && a.colLast == b.colLast && a.rowFirst == b.rowFirst && a.rowLast == b.rowLast)
            << i;
    }
}

TEST(ShadowStripSort, WindowsHoldEveryCoveredTexelAndStripsListTheirTriangles)
{
    std::mt19937 random(9020);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Rows on and about the strips' edges, far outside the mask, and not numbers.
    const std::vector<float> edges = {-1.0f, 0.0f, 31.0f, 32.0f, 33.0f, 63.0f, 65.0f, 480.0f, 511.0f, 512.0f, 513.0f,
                                      543.0f, 545.0f, -1e30f, 1e30f, kInfinity, -kInfinity, std::nanf("")};
    LayerTarget target;
    FrameArena arena(heapAllocator());
    for (int scene = 0; scene < 100; ++scene) {
        SCOPED_TRACE(scene);
        // Every count of triangles left over after the groups of four and eight.
        std::vector<ShadowTriangle> triangles;
        if (scene % 5 == 4) {
            triangles = smallShadowTriangles(random, 300 + static_cast<size_t>(scene % 8));
        } else {
            triangles.resize(static_cast<size_t>(scene % 9) + static_cast<size_t>(scene / 9) * 37);
            for (ShadowTriangle& t : triangles) {
                const float y = uniform(-60.0f, 580.0f), size = uniform(0.0f, scene % 2 ? 8.0f : 200.0f);
                for (size_t i = 0; i < 6; i += 2) {
                    t.points[i] = uniform(0.0f, 512.0f);
                    t.points[i + 1] = y + size * uniform(-1.0f, 1.0f);
                    const uint32_t pick = random() % 24;
                    if (pick < edges.size()) t.points[i + 1] = edges[pick] + (random() % 3 == 0 ? 1e-4f : 0.0f);
                }
                if (random() % 40 == 0) t.points[random() % 6] = std::nanf("");
            }
        }
        target.shadowTris = triangles;
        const Sorted wide = sortedStrips(target, arena, true);
        expectSound(triangles, wide);
        expectSame(wide, sortedStrips(target, arena, false));
    }
    target.shadowTris = {};
}

TEST(ShadowStripSort, ASmallTrianglesWindowLeavesOutTheCentresBeyondItsBounds)
{
    // Bounds 10.2 .. 12.8 each way: the centres 10.5 .. 12.5, not 13.5.
    const std::vector<ShadowTriangle> triangles{{{10.2f, 10.2f, 12.8f, 10.2f, 10.2f, 12.8f}},
                                                // Between the centres 20.5 and 21.5: no texel at all.
                                                {{20.6f, 20.6f, 21.4f, 20.6f, 20.6f, 21.4f}}};
    LayerTarget target;
    FrameArena arena(heapAllocator());
    target.shadowTris = triangles;
    for (const bool wide : {true, false}) {
        const Sorted sorted = sortedStrips(target, arena, wide);
        ASSERT_EQ(sorted.windows.size(), 2u);
        const MaskWindow& w = sorted.windows[0];
        EXPECT_TRUE(w.colFirst == 10 && w.colLast == 12 && w.rowFirst == 10 && w.rowLast == 12) << wide;
        EXPECT_TRUE(empty(sorted.windows[1])) << wide;
        EXPECT_EQ(sorted.strips[0], std::vector<uint32_t>{0}) << wide;
    }
    target.shadowTris = {};
}

} // namespace
