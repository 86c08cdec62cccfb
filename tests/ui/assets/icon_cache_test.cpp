// Icons named by data: accepted names are read once and kept by their
// lower-cased name; names of the wrong length, hostile names and broken
// pictures give none, and hostile names never reach the store.
#include "ui/assets/icon_cache.h"

#include "fixtures/sample_archives.h"
#include "fixtures/sprite_writer.h"
#include "loaders/store/asset_store.h"
#include "loaders/store_folder.h"
#include "ui/assets/interface_assets.h"
#include "loaders/textures/renderer_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Puts a recording icon source behind the cache, so a test can compare what the cache returned
// with the paths it asked for. The source notes a path before choosing a picture, a broken file or
// an error, so reads that fail are counted too. The first three tests use this source; the last
// one runs the cache over the sample archives through a real store. The source is declared before
// the cache built on it, so it is destroyed after it.
class RecordingIcons final : public ui::IconSource {
public:
    explicit RecordingIcons(platform::Renderer& renderer) : renderer_(renderer) {}
    Result<TextureSet> load(const SafePath& path) override
    {
        asked.emplace_back(path.view());
        if (path.view() == "sprites/icons/broken.spr") return TextureSet::load(renderer_, path.view(), broken_, false);
        if (path.view() == "sprites/icons/missing.spr") return Error::NotFound;
        return TextureSet::load(renderer_, path.view(), picture_, false);
    }
    std::vector<std::string> asked;

private:
    platform::Renderer& renderer_;
    std::vector<uint8_t> picture_ = fixtures::sampleSquareSprite(4, 1);
    std::vector<uint8_t> broken_ = {1, 2, 3};
};

using IconCacheTest = testing::RendererTest;

TEST_F(IconCacheTest, HostileNamesGiveNoneAndOpenNothing)
{
    // The explicit length 5 keeps the zero byte in the name; without it the string would end there
    // and be plain "ico".
    const std::string hostile[] = {
        "../common/sprite",  "..",        "a..b",        "sub/icon",     "sub\\icon", "/etc/passwd",
        "C:icon",           "icon name", "icon\tname",  std::string("ico\0n", 5), "ic\xc3\xb3n", "%2e%2e",
        "icon*",            "icon?",     "~root",       "icon\n",
    };
    RecordingIcons source(renderer());
    ui::IconCache cache(source);
    for (const std::string& name : hostile) {
        EXPECT_FALSE(ui::isIconName(name)) << name;
        EXPECT_EQ(cache.get(name), nullptr) << name;
        EXPECT_EQ(cache.get(name), nullptr) << name << " (kept)";
    }
    EXPECT_TRUE(source.asked.empty());
    // Sixteen names asked twice leave sixteen entries: a refusal is kept as an entry of its own,
    // without a read.
    EXPECT_EQ(cache.size(), std::size(hostile));
}

TEST_F(IconCacheTest, NamesOfTheWrongLengthLeaveTheCacheAlone)
{
    RecordingIcons source(renderer());
    ui::IconCache cache(source);
    // 49 is one past the longest accepted name. Unlike a hostile name, a name of the wrong length
    // leaves no entry behind.
    EXPECT_EQ(cache.get(std::string(49, 'a')), nullptr);
    EXPECT_EQ(cache.get(""), nullptr);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(source.asked.empty());
    EXPECT_NE(cache.get(std::string(48, 'a')), nullptr);
    EXPECT_EQ(source.asked, std::vector<std::string>{"sprites/icons/" + std::string(48, 'a') + ".spr"});
}

TEST_F(IconCacheTest, ReadOnceByTheLowerCasedName)
{
    RecordingIcons source(renderer());
    ui::IconCache cache(source);
    const TextureSet* pistol = cache.get("Pistol_2.b-x");
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->frameCount(), 1u);
    // The pointers are compared, so the other spelling must find the same entry and not an equal
    // copy.
    EXPECT_EQ(cache.get("PISTOL_2.B-X"), pistol);
    EXPECT_EQ(cache.get("broken"), nullptr);
    EXPECT_EQ(cache.get("Broken"), nullptr);
    EXPECT_EQ(cache.get("missing"), nullptr);
    EXPECT_EQ(cache.get("missing"), nullptr);
    // Six calls make three reads. The failed ones are kept as well, whether the file was broken or
    // not there.
    EXPECT_EQ(source.asked, (std::vector<std::string>{"sprites/icons/pistol_2.b-x.spr", "sprites/icons/broken.spr",
                                                      "sprites/icons/missing.spr"}));
    EXPECT_EQ(cache.size(), 3u);
}

TEST_F(IconCacheTest, TheSampleGamesIconsLoadThroughTheStore)
{
    testing::StoreFolder folder;
    for (const auto& [path, files] : fixtures::sampleArchives()) folder.archive("dat/" + path, files);
    AssetStore store(systemIo());
    const std::string_view archives[] = {"common/sprite.dat"};
    ASSERT_TRUE(ui::openArchives(store, folder.dir("dat"), archives).ok());
    ui::StoreIconSource source(store, renderer());
    ui::IconCache cache(source);
    const TextureSet* pistol = cache.get("PISTOL");
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->sizes.front(), (TextureSize{8, 8}));
    const TextureSet* warden = cache.get("warden");
    ASSERT_NE(warden, nullptr);
    EXPECT_EQ(warden->sizes.front(), (TextureSize{12, 12}));
    EXPECT_EQ(cache.get("sword"), nullptr);
    EXPECT_EQ(cache.get("../sprite.dat/icons/pistol"), nullptr);
    // pistol, warden, the absent sword and the hostile path make four entries; the last two hold
    // no picture.
    EXPECT_EQ(cache.size(), 4u);
}

} // namespace
} // namespace qm
