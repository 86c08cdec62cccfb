// The band job's index of the queue: each band's items in queue order, and
// the order the job hands the bands out in.
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"
#include "level/layer/raster/raster_pool.h"
#include "platform/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace qm::layer;

TEST(BandSort, EachBandListsItsItemsInOrderAndTheBusiestBandsComeFirst)
{
    std::mt19937 random(5601);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    // Logical heights at scale 2: one band, one short of a whole band, a short last band, many bands.
    for (const uint32_t height : {8u, 15u, 100u, 480u}) {
        SCOPED_TRACE(height);
        LayerTarget target;
        ASSERT_TRUE(target.create(2, 64, height, heapAllocator()).ok());
        target.deferring = true;
        const float rows = static_cast<float>(target.height);
        for (int i = 0; i < 400; ++i) {
            // Some corners exactly on the bands' edges.
            const float y = random() % 5 == 0 ? static_cast<float>(random() % (target.height / 32 + 2) * 32)
                                              : uniform(-40.0f, rows + 40.0f);
            const float size = uniform(0.5f, random() % 4 == 0 ? 90.0f : 12.0f);
            ASSERT_TRUE(target.addTriangle({}, {}, {{{10, y, 1}, {60, y + size * 0.3f, 1}, {20, y + size, 1}}}, {}, {}).ok());
        }
        const uint64_t bandCount = (uint64_t{target.height} + kBandRows - 1) / kBandRows;
        ASSERT_TRUE(sortIntoBands(target, bandCount));
        std::vector<uint32_t> held;
        for (uint64_t b = 0; b < bandCount; ++b) {
            const uint32_t* first = target.bandItems + target.bandStarts[b];
            const uint32_t* end = target.bandItems + target.bandStarts[b + 1];
            EXPECT_TRUE(std::is_sorted(first, end, std::less_equal<>())) << "band " << b;  // strictly rising
            const auto y0 = static_cast<float>(b * kBandRows);
            const float y1 = std::min(rows, y0 + kBandRows);
            for (uint32_t i = 0; i < target.itemCount; ++i) {
                const auto& v = target.items[i].vertices;
                const float minY = std::min({v[0].y, v[1].y, v[2].y}), maxY = std::max({v[0].y, v[1].y, v[2].y});
                const bool listed = std::binary_search(first, end, i);
                // Every item with a row to draw here is listed; only those the job's row test keeps are.
                const bool drawsHere = std::ceil(maxY) >= y0 && std::floor(minY) < y1;
                const bool keptHere = maxY >= y0 - 1.0f && minY <= y1 + 1.0f;
                EXPECT_TRUE(listed || !drawsHere) << "band " << b << " item " << i;
                EXPECT_TRUE(keptHere || !listed) << "band " << b << " item " << i;
            }
            if (end != first) held.push_back(static_cast<uint32_t>(b));
        }
        // The bands that hold items, each once, the longest lists first and the higher band first among equals.
        const std::vector<uint32_t> order(target.bandOrder, target.bandOrder + target.bandOrderCount);
        std::vector<uint32_t> want = held;
        const auto length = [&](uint32_t b) { return target.bandStarts[b + 1] - target.bandStarts[b]; };
        std::stable_sort(want.begin(), want.end(), [&](uint32_t a, uint32_t b) { return length(a) > length(b); });
        EXPECT_EQ(order, want);
        target.deinit(heapAllocator());
    }
}

// A queue of many chunks, which the pass's threads count between them: the
// index it leaves is the one sorting alone gives, and the pixels are those
// of drawing each triangle at once.
TEST(BandSort, ThePassSortsAQueueOfManyChunksAsOneThreadDoes)
{
    std::mt19937 random(5602);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    struct Triangle {
        std::array<ScreenVertex, 3> corners;
        TriangleStyle style;
    };
    std::vector<Triangle> triangles(3000);
    for (Triangle& t : triangles) {
        const float x = uniform(-10.0f, 330.0f), y = uniform(-10.0f, 250.0f), z = uniform(1.0f, 9.0f);
        const float size = uniform(1.0f, random() % 8 == 0 ? 60.0f : 10.0f);
        t.corners = {{{x, y, z}, {x + size, y + size * 0.4f, z + 0.5f}, {x + size * 0.2f, y + size, z - 0.5f}}};
        if (random() % 5 == 0) t.style.opacity = 0.5f;
    }
    const auto draw = [&](unsigned workers, bool deferring, std::vector<uint32_t>* index) {
        LayerTarget target;
        EXPECT_TRUE(target.create(2, 160, 120, heapAllocator()).ok());
        std::fill_n(target.depth.data, target.depth.count, std::numeric_limits<float>::infinity());
        target.deferring = deferring;
        const std::array<VertexColour, 3> lit{{{0.9f, 0.8f, 0.7f}, {0.5f, 0.6f, 0.7f}, {1.0f, 1.0f, 1.0f}}};
        for (const Triangle& t : triangles) EXPECT_TRUE(target.addTriangle({}, t.style, t.corners, {}, lit).ok());
        qm::ThreadPool threads(workers);
        runBands(RasterPool(&threads), target);
        std::vector<uint32_t> pixels(target.colour.data, target.colour.data + target.colour.count);
        if (index != nullptr) {
            const uint64_t bandCount = (uint64_t{target.height} + kBandRows - 1) / kBandRows;
            const auto kept = [&] {
                std::vector<uint32_t> all(target.bandStarts, target.bandStarts + bandCount + 1);
                all.insert(all.end(), target.bandItems, target.bandItems + target.bandStarts[bandCount]);
                all.insert(all.end(), target.bandOrder, target.bandOrder + target.bandOrderCount);
                return all;
            };
            *index = kept();
            EXPECT_TRUE(sortIntoBands(target, bandCount));
            EXPECT_EQ(*index, kept());
        }
        target.deinit(heapAllocator());
        return pixels;
    };
    const std::vector<uint32_t> want = draw(0, false, nullptr);
    for (const unsigned workers : {0u, 1u, 3u, 7u}) {
        std::vector<uint32_t> index;
        EXPECT_TRUE(draw(workers, true, &index) == want) << workers << " workers";
        EXPECT_GT(index.size(), 9u + triangles.size()) << workers << " workers";
    }
}

} // namespace
