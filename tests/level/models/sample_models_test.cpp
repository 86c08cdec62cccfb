// The model cache over the real model source on the sample game's archive:
// the ring model "kwadrat" and the fire effect's description.
#include "level/models/model_cache.h"
#include "level/models/model_frames.h"

#include "fixtures/sample_archives.h"
#include "loaders/store_folder.h"
#include "loaders/textures/model_source.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(ring->lowestY, -1.0f);
    EXPECT_EQ(ring->highestY, 1.0f);
    std::pmr::monotonic_buffer_resource arena;
    const auto positions = modelFrames::framePositions(arena, *ring, 0);
    ASSERT_TRUE(positions.ok());
    ASSERT_EQ(positions->size(), 1u);
    EXPECT_EQ((*positions)[0],
              (std::pmr::vector<modelFrames::Position>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}));

    const Sprite* fire = cache.sprite("Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->frames, (std::vector<std::string>{"fire.3df", "spark.3df"}));
    EXPECT_EQ(fire->blendIndex, 1) << "additive";
}

} // namespace
} // namespace qm
