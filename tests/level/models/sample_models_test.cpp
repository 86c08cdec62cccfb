// The model cache over the real model source on the sample game's archive:
// the ring model "kwadrat" and the fire effect's description.
#include "level/models/model_cache.h"
#include "level/models/model_frames.h"

#include "fixtures/figure_model.h"
#include "fixtures/sample_archives.h"
#include "loaders/graphics/model.h"
#include "loaders/store_folder.h"
#include "loaders/textures/model_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

namespace qm {
namespace {

TEST(SampleModels, RingModelAndFireEffectThroughTheModelSource)
{
    testing::StoreFolder folder;
    folder.archive("dat/common/other.dat", fixtures::sampleArchives().at("common/other.dat"));
    auto context = ModelSourceContext::open(systemIo(), folder.dir("dat"));
    ASSERT_TRUE(context.ok()) << errorName(context.error());
    ModelCache cache(makeModelAssetSource(std::move(context).value()));

    const CachedModel* ring = cache.get("KWADRAT");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->model.textureName, "kwadrat.3df");
    // The ring has no nodes: every frame places the vertices where the
    // fixture's mesh has them, and its heights span theirs.
    const fixtures::ModelFiles band = fixtures::ringBandModel();
    const auto decoded = model::decode(band.mesh, band.animations, band.boneFrames);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->parts.size(), 1u);
    std::pmr::vector<modelFrames::Position> expected;
    float lowest = 0.0f, highest = 0.0f;
    for (const std::array<uint32_t, 5>& vertex : decoded->parts[0].vertices) {
        const modelFrames::Position p = {std::bit_cast<float>(vertex[0]), std::bit_cast<float>(vertex[1]),
                                         std::bit_cast<float>(vertex[2])};
        lowest = expected.empty() ? p[1] : std::min(lowest, p[1]);
        highest = expected.empty() ? p[1] : std::max(highest, p[1]);
        expected.push_back(p);
    }
    ASSERT_GE(expected.size(), 4u);
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
    EXPECT_EQ(ring->lowestY, lowest);
    EXPECT_EQ(ring->highestY, highest);
    std::pmr::monotonic_buffer_resource arena;
    const auto positions = modelFrames::framePositions(arena, *ring, 0);
    ASSERT_TRUE(positions.ok());
    ASSERT_EQ(positions->size(), 1u);
    EXPECT_EQ((*positions)[0], expected);

    const Sprite* fire = cache.sprite("Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->frames, (std::vector<std::string>{"fire.3df", "spark.3df"}));
    EXPECT_EQ(fire->blendIndex, 1) << "additive";
}

} // namespace
} // namespace qm
