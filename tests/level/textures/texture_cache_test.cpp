// The texture cache keeps every mip chain by lower-cased name, failures too;
// the image textures keep one texture per record until the rules change.
#include "fake_sources.h"
#include "level/textures/image_textures.h"
#include "level/textures/texture_cache.h"
#include "loaders/textures/renderer_fixture.h"

#include <string>

namespace qm {
namespace {

TEST(TextureCache, NamesWithinTheLimitLoadOnceWhateverTheirCase)
{
    struct Row {
        const char* name;
        std::string first;
        std::string second;
        // Width 0 stands for an empty chain, so one comparison covers both hits and misses.
        size_t width;  // of the chain's first level; 0: empty
        // The names the source is expected to see, in order. One entry for two requests shows that
        // the second was answered from the cache, and it keeps the first caller's spelling.
        std::vector<std::string> asked;
    };
    // 108 letters plus the 4 of ".3df" make 112 bytes, the longest name that is still loaded. One
    // more byte gives 113, which must come back empty without the source being asked.
    const std::string longest = std::string(108, 'w') + ".3df";
    const std::string tooLong = longest + "x";
    const Row rows[] = {
        {"same name twice", "wall.3df", "wall.3df", 4, {"wall.3df"}},
        {"case differs", "Wall.3DF", "WALL.3df", 4, {"Wall.3DF"}},
        {"failure is kept", "gone.3df", "GONE.3df", 0, {"gone.3df"}},
        {"112 bytes", longest, longest, 2, {longest}},
        {"113 bytes", tooLong, tooLong, 0, {}},
        {"empty", "", "", 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::FakeTextures fake;
        fake.pictures.emplace("wall.3df", testing::solidPicture(4, 4, 0xFF0000FF));
        // The "case differs" row expects the source to be asked for "Wall.3DF" as written, not
        // lower-cased, so a picture is registered under that spelling too.
        fake.pictures.emplace("Wall.3DF", testing::solidPicture(4, 4, 0xFF0000FF));
        fake.pictures.emplace(longest, testing::solidPicture(2, 2, 0xFF00FF00));
        // This picture exists, so an empty result for the 113-byte name comes from the limit and
        // not from a missing picture.
        fake.pictures.emplace(tooLong, testing::solidPicture(2, 2, 0xFF00FF00));
        TextureCache cache(fake.source());
        for (const std::string& name : {row.first, row.second}) {
            const auto levels = cache.get(name);
            EXPECT_EQ(levels.empty() ? 0 : levels.front().width, row.width);
        }
        EXPECT_EQ(fake.asked, row.asked);
    }
}

TEST(TextureCache, WithoutLoadersNothingIsFound)
{
    testing::FakeTextures fake;
    fake.pictures.emplace("wall.3df", testing::solidPicture(1, 1, 0xFFFFFFFF));
    // The picture is registered, so the empty results and the untouched list of asked names come
    // from the absent loaders alone.
    TextureCache cache(fake.source(false, false));
    EXPECT_TRUE(cache.get("wall.3df").empty());
    EXPECT_FALSE(cache.loadSingle("wall.3df").has_value());
    EXPECT_FALSE(cache.hasSingleLoader());
    EXPECT_TRUE(fake.asked.empty());
}

TEST(TextureCache, SingleLevelLoadsAreNotKept)
{
    testing::FakeTextures fake;
    fake.pictures.emplace("textures/a.3df", testing::solidPicture(3, 1, 0xFFFFFFFF));
    TextureCache cache(fake.source());
    // Both calls must reach the source: the name appears twice in the final list, followed by the
    // one that fails.
    for (int call = 0; call < 2; ++call) {
        const auto picture = cache.loadSingle("textures/a.3df");
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->width, 3u);
    }
    EXPECT_FALSE(cache.loadSingle("textures/b.3df").has_value());
    EXPECT_EQ(fake.asked, (std::vector<std::string>{"textures/a.3df", "textures/a.3df", "textures/b.3df"}));
}

using ImageTexturesTest = testing::RendererTest;

TEST_F(ImageTexturesTest, OneTexturePerRecordUntilTheRulesChange)
{
    testing::FakeTextures fake;
    fake.pictures.emplace("a.3df", testing::solidPicture(2, 2, 0xFF0000FF));
    fake.pictures.emplace("b.3df", testing::solidPicture(5, 5, 0xFF00FF00));
    TextureCache cache(fake.source());
    ImageTextures images(renderer(), cache);
    // Two ints of equal value but different addresses: a record is told apart by its address, not
    // by its content.
    const int record = 0;
    const int other = 0;

    struct Step {
        const char* name;
        const void* record;
        const char* texture;
        uint64_t rules;
        int width;  // 0: none
    };
    // The steps share one ImageTextures, so their order matters. The second step asks for the
    // 5-wide "b.3df" yet still gets the 2-wide texture; only rules 2 makes the same address load
    // "b.3df". The last step names an existing picture and still gets none, because the miss under
    // rules 3 is kept.
    const Step steps[] = {
        {"first use", &record, "a.3df", 1, 2},
        {"kept by address, whatever the name", &record, "b.3df", 1, 2},
        {"another record", &other, "b.3df", 1, 5},
        {"rules republished: the address is asked again", &record, "b.3df", 2, 5},
        {"missing texture", &other, "c.3df", 3, 0},
        {"missing is kept", &other, "a.3df", 3, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        platform::Texture* texture = images.get(step.record, step.texture, step.rules);
        EXPECT_EQ(texture == nullptr ? 0 : texture->width(), step.width);
        if (texture != nullptr) {
            EXPECT_EQ(texture->scaleMode(), platform::ScaleMode::Linear);
        }
    }
    // Runs while the fixture's renderer, which the textures were made with, is still there.
    images.releaseTextures();
}

} // namespace
} // namespace qm
