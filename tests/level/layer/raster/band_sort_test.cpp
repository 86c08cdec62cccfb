// The band job's index of the queue: each band's items in queue order, and
// the order the job hands the bands out in.
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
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

} // namespace
