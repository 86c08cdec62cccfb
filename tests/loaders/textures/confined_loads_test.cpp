// Loading textures by names from data never opens a file outside the mounted
// folder: a sentinel beside the folder stays untouched whatever the name.
#include "loaders/textures/textures_load.h"

#include "fixtures/sentinel_mount.h"
#include "loaders/store/asset_store.h"
#include "loaders/hostile_names.h"
#include "loaders/store/media_paths.h"
#include "loaders/recording_io.h"
#include "renderer_fixture.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <string>

namespace qm {
namespace {

class ConfinedLoads : public testing::RendererTest {
protected:
    void SetUp() override
    {
        testing::RendererTest::SetUp();
        Result<fixtures::SentinelMount> written = fixtures::writeSentinelMount(root.path());
        ASSERT_TRUE(written.ok());
        layout = std::move(written).value();
        Result<files::Dir> opened = files::Dir::open(nullptr, layout.mounted);
        ASSERT_TRUE(opened.ok());
        mounted.emplace(std::move(opened).value());
        store.addMount(Mount::directory({.prefix = "textures/", .dir = dirHandleOf(*mounted)}));
    }

    bool sentinelOpened() const
    {
        return std::any_of(io.opened.begin(), io.opened.end(), [](const std::string& path) {
            return path.ends_with(fixtures::kSentinelName);
        });
    }

    testing::TempDir root;
    fixtures::SentinelMount layout;
    std::optional<files::Dir> mounted;
    testing::RecordingIo io;
    AssetStore store{io};
};

TEST_F(ConfinedLoads, HostileNamesOpenNothingAndTheSentinelStaysShut)
{
    // The layout is live: a plain name loads through the mount, and the
    // sentinel one folder up is a texture a climbing name would decode.
    EXPECT_TRUE(textures::load(renderer(), store, fixtures::kMountedTexture).has_value());
    EXPECT_FALSE(io.opened.empty());
    EXPECT_TRUE(files::exists(nullptr, layout.sentinel));
    io.clear();

    for (const std::string_view name : testing::kHostileNames) {
        EXPECT_FALSE(textures::load(renderer(), store, name).has_value()) << name;
        EXPECT_EQ(store.readFile(std::string("textures/").append(name)).error(), Error::NotFound) << name;
        EXPECT_FALSE(store.exists(std::string("textures/").append(name))) << name;
    }
    EXPECT_FALSE(sentinelOpened());
    EXPECT_TRUE(io.opened.empty());
}

} // namespace
} // namespace qm
