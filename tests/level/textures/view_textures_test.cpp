// The sample game's common archive through the classic sources: the view's
// named textures load as drawn, and the effect with a missing middle frame
// gives its two present frames.
#include "level/models/model_cache.h"
#include "level/textures/sprite_textures.h"
#include "level/textures/texture_cache.h"
#include "loaders/store_folder.h"
#include "loaders/textures/renderer_fixture.h"
#include "loaders/textures/model_source.h"
#include "loaders/textures/texture_source.h"

#include "fixtures/sample_archives.h"
#include "fixtures/view_textures.h"

namespace qm {
namespace {

class SampleViewTextures : public testing::RendererTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the sprite table below is built on its renderer.
        testing::RendererTest::SetUp();
        folder.archive("dat/common/other.dat", fixtures::sampleArchives().at("common/other.dat"));
        auto context = ModelSourceContext::open(systemIo(), folder.dir("dat"));
        // A failure here leaves the pointers null. GoogleTest then skips the test body but still
        // runs TearDown, which is why that checks the table first.
        ASSERT_TRUE(context.ok()) << errorName(context.error());
        // The texture source must be made before the next line, which moves the context out for
        // the model source.
        cache = std::make_unique<TextureCache>(makeTextureAssetSource(**context));
        models = std::make_unique<ModelCache>(makeModelAssetSource(std::move(context).value()));
        table = std::make_unique<SpriteTextures>(renderer(), *models, *cache);
    }
    void TearDown() override
    {
        if (table) table->releaseTextures();
    }

    testing::StoreFolder folder;
    // Members are destroyed in reverse order, so the table goes before the models and the cache it
    // was built on. Keep it declared last.
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<ModelCache> models;
    std::unique_ptr<SpriteTextures> table;
};

TEST_F(SampleViewTextures, NamedTexturesAreOpaqueWhiteSquares)
{
    for (const fixtures::ViewTexture& expected : fixtures::kViewTextures) {
        SCOPED_TRACE(expected.name);
        platform::Texture* texture = table->namedTexture(expected.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), static_cast<int>(expected.side));
        EXPECT_EQ(texture->height(), static_cast<int>(expected.side));
        // Four bytes a pixel, all 255, is opaque white; a side of 8 would give 8 × 8 × 4 = 256
        // bytes. The first factor is a size_t so that the whole product is computed in that type.
        EXPECT_EQ(testing::readBack(renderer(), *texture),
                  std::vector<uint8_t>(size_t{expected.side} * expected.side * 4, 255));
    }
}

TEST_F(SampleViewTextures, EffectKeepsItsPresentFramesInOrder)
{
    const SpriteTextureEntry& entry = table->get(fixtures::kGappedEffect);
    ASSERT_TRUE(entry.ok);
    ASSERT_EQ(entry.textures.size(), 2u);
    // The two frames differ in width, so 8 followed by 16 proves the order as well as the count.
    EXPECT_EQ(entry.textures[0]->width(), 8);
    EXPECT_EQ(entry.textures[1]->width(), 16);
    EXPECT_EQ(entry.blendIndex, 1);
    EXPECT_EQ(entry.textures[1]->blendMode(), platform::BlendMode::Additive);
}

} // namespace
} // namespace qm
