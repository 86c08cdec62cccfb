// The shadow mask job's strip lists: for every strip, the triangles whose
// rows the job would draw there, in list order.
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace qm::layer;

// The triangles the unsorted job looks at in strip k, in list order.
std::vector<uint32_t> reachingStrip(const std::vector<ShadowTriangle>& triangles, uint32_t k)
{
    std::vector<uint32_t> out;
    const float top = static_cast<float>(k * kMaskStripRows);
    for (size_t i = 0; i < triangles.size(); ++i) {
        const auto& p = triangles[i].points;
        if (!std::all_of(p.begin(), p.end(), [](float f) { return std::isfinite(f); })) continue;
        const float minY = std::min({p[1], p[3], p[5]}), maxY = std::max({p[1], p[3], p[5]});
        if (maxY < top - 1.0f || minY > top + 33.0f) continue;
        out.push_back(static_cast<uint32_t>(i));
    }
    return out;
}

TEST(ShadowStripSort, EachStripListsTheTrianglesReachingItInOrder)
{
    std::mt19937 random(9020);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Rows on and about the strips' edges, far outside the mask, and not numbers.
    const std::vector<float> edges = {-1.0f, 0.0f, 31.0f, 32.0f, 33.0f, 63.0f, 65.0f, 480.0f, 511.0f, 512.0f, 513.0f,
                                      543.0f, 545.0f, -1e30f, 1e30f, kInfinity, -kInfinity, std::nanf("")};
    LayerTarget target;
    FrameArena arena(heapAllocator());
    for (int scene = 0; scene < 80; ++scene) {
        SCOPED_TRACE(scene);
        // Every count of triangles left over after the fours.
        std::vector<ShadowTriangle> triangles(static_cast<size_t>(scene % 9) + static_cast<size_t>(scene / 9) * 37);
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
        target.shadowTris = triangles;
        ShadowMaskJob job;
        job.target = &target;
        arena.reset();
        ASSERT_TRUE(sortIntoStrips(job, arena));
        ASSERT_EQ(job.stripStarts[0], 0u);
        for (uint32_t k = 0; k < kMaskStrips; ++k) {
            const std::vector<uint32_t> got(job.stripTris + job.stripStarts[k], job.stripTris + job.stripStarts[k + 1]);
            EXPECT_EQ(got, reachingStrip(triangles, k)) << "strip " << k;
        }
    }
    target.shadowTris = {};
}

} // namespace
