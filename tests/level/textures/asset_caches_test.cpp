// The start-up's asset records over a data folder: all of them or none, the
// renderer's textures only with a renderer, and a teardown that may run in
// parts and twice.
#include "level/textures/asset_caches.h"

#include "fixtures/sample_archives.h"
#include "loaders/store_folder.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

namespace qm::level {
namespace {

// Opens the asset caches over a folder built for the test and checks which parts exist, first for
// good and bad archives with and without a renderer, then while the parts are dropped one by one.
// The fixture adds nothing to its base and serves to give the tests renderer(). Both tests finish
// by dropping the model source, after which present() must be false.
class AssetCachesTest : public testing::RendererTest {};

TEST_F(AssetCachesTest, PresentOnlyWhenTheModelArchiveOpens)
{
    enum class Data { SampleArchive, NoArchive, NotAnArchive };
    struct Case {
        const char* what;
        Data data;
        bool withRenderer;
        bool present;
    };
    const Case cases[] = {
        {"sample archive, renderer", Data::SampleArchive, true, true},
        {"sample archive, no renderer", Data::SampleArchive, false, true},
        {"no common/other.dat", Data::NoArchive, true, false},
        {"common/other.dat is no archive", Data::NotAnArchive, true, false},
    };
    for (const Case& c : cases) {
        testing::StoreFolder folder;
        // The directory exists in all four cases, so NoArchive differs from the sample case by the
        // missing file alone.
        folder.folder("dat/common");
        if (c.data == Data::SampleArchive)
            folder.archive("dat/common/other.dat", fixtures::sampleArchives().at("common/other.dat"));
        if (c.data == Data::NotAnArchive) folder.text("dat/common/other.dat", "not an archive");

        AssetCaches caches = openAssetCaches(systemIo(), folder.dir("dat"), c.withRenderer ? &renderer() : nullptr);
        EXPECT_EQ(caches.present(), c.present) << c.what;
        EXPECT_EQ(caches.textures != nullptr, c.present) << c.what;
        // Sprites and images need both the archive and a renderer; textures above need just the
        // archive.
        EXPECT_EQ(caches.sprites != nullptr, c.present && c.withRenderer) << c.what;
        EXPECT_EQ(caches.images != nullptr, c.present && c.withRenderer) << c.what;
        // Runs for the failed opens too, so dropping must also work on caches that hold nothing.
        caches.dropModelSource();
        EXPECT_FALSE(caches.present()) << c.what;
    }
}

TEST_F(AssetCachesTest, CachesReadTheArchiveAndTearDownInParts)
{
    testing::StoreFolder folder;
    folder.archive("dat/common/other.dat", fixtures::sampleArchives().at("common/other.dat"));
    AssetCaches caches = openAssetCaches(systemIo(), folder.dir("dat"), &renderer());
    ASSERT_TRUE(caches.present());
    ASSERT_NE(caches.models->get("kwadrat"), nullptr);
    EXPECT_FALSE(caches.textures->get("kwadrat.3df").empty()) << "the texture source shares the model context";
    const int record = 0;
    EXPECT_NE(caches.images->get(&record, "kwadrat.3df", 1), nullptr);

    // Parts go in dependency order: the texture source shares the model context, so the models
    // must outlast it.
    caches.dropTextureMaps();
    EXPECT_EQ(caches.sprites, nullptr);
    EXPECT_NE(caches.textures, nullptr);
    caches.dropTextureSource();
    EXPECT_EQ(caches.textures, nullptr);
    EXPECT_NE(caches.models, nullptr);
    caches.dropModelSource();
    // The second call finds the models already gone and must change nothing.
    caches.dropModelSource();
    EXPECT_FALSE(caches.present());
}

} // namespace
} // namespace qm::level
