// Effect sprites become one texture per present frame, drawn with their blend
// index's mode; named view textures are kept by their exact bytes.
#include "fake_sources.h"
#include "level/model_fakes.h"
#include "level/models/model_cache.h"
#include "level/textures/sprite_textures.h"
#include "level/textures/texture_cache.h"
#include "loaders/textures/renderer_fixture.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/log.h"

#include <string>

namespace qm {
namespace {

using platform::BlendMode;

// Checks how sprite blend indices turn into drawing modes, then how SpriteTextures builds and
// keeps the textures made from those sprites. The fixture joins in-memory sources to a model cache
// and a texture cache, and the table works on top of both. Tests fill the sources after set-up and
// read their record of requested names to tell a fresh load from a kept result. Sprites are kept
// by lower-cased name and view textures by exact name, and failed lookups are kept as well.
TEST(SpriteBlendMode, EveryIndexHasAMode)
{
    const std::pair<uint8_t, BlendMode> rows[] = {
        {0, BlendMode::None},      {1, BlendMode::Additive}, {2, BlendMode::Blend},    {3, BlendMode::Darken},
        {4, BlendMode::Screen},    {5, BlendMode::Multiply}, {6, BlendMode::Screen},   {7, BlendMode::Additive},
        {14, BlendMode::Screen},   {255, BlendMode::Additive},
    };
    for (const auto& [index, mode] : rows) EXPECT_EQ(spriteBlendMode(index), mode) << int(index);
}

class SpriteTexturesTest : public testing::RendererTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the table below is built with renderer().
        testing::RendererTest::SetUp();
        models = std::make_unique<ModelCache>(sprites.source());
        // The source holds a pointer to the textures member, so pictures a test adds later are
        // seen by this cache.
        cache = std::make_unique<TextureCache>(textures.source());
        table = std::make_unique<SpriteTextures>(renderer(), *models, *cache);
    }
    void TearDown() override
    {
        // The test framework calls TearDown even when a fatal failure stops SetUp, so the table
        // may not have been made yet.
        if (table) table->releaseTextures();
    }

    // Every frame width of the sprite's entry, in order.
    std::vector<int> widths(const SpriteTextureEntry& entry)
    {
        std::vector<int> out;
        for (const platform::Texture* texture : entry.textures) out.push_back(texture->width());
        return out;
    }

    // Members are destroyed in reverse order, so the table goes before the caches it was built on,
    // and the caches before their sources.
    testing::MemoryModels sprites;
    testing::FakeTextures textures;
    std::unique_ptr<ModelCache> models;
    std::unique_ptr<TextureCache> cache;
    std::unique_ptr<SpriteTextures> table;
};

TEST_F(SpriteTexturesTest, BlendIndicesDrawWithTheirModes)
{
    // Source (100, 150, 200) at alpha 128 over (80, 120, 60, 255).
    struct Row {
        uint8_t index;
        platform::Colour expected;
    };
    const Row rows[] = {
        {0, {100, 150, 200, 128}}, {1, {180, 255, 255, 255}}, {2, {90, 135, 130, 255}},
        {3, {49, 49, 13, 255}},    {4, {149, 199, 213, 255}}, {5, {31, 71, 47, 255}},
        {6, {149, 199, 213, 255}}, {7, {180, 255, 255, 255}},
    };
    auto source = texture::fromRgba(renderer(), testing::solidPicture(1, 1, rgba::pack(100, 150, 200, 128)));
    ASSERT_TRUE(source.ok());
    auto target = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                            platform::TextureAccess::Target, 1, 1);
    ASSERT_TRUE(target.ok());
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.index));
        ASSERT_TRUE(source->setBlendMode(spriteBlendMode(row.index)).ok());
        ASSERT_TRUE(renderer().setTarget(&*target).ok());
        // Clearing paints the target with the draw colour, which is the backdrop of the blend. It
        // is repeated for each row because the row before has drawn over it.
        ASSERT_TRUE(renderer().setDrawColour({80, 120, 60, 255}).ok());
        ASSERT_TRUE(renderer().clear().ok());
        ASSERT_TRUE(renderer().copy(*source, nullptr, nullptr).ok());
        // Pixels are read from the current target, so this must come before the target is reset.
        // The result is checked after the reset, so a failed read does not leave the renderer
        // aimed at a texture local to this test.
        const auto read = renderer().readPixels();
        ASSERT_TRUE(renderer().setTarget(nullptr).ok());
        ASSERT_TRUE(read.ok());
        const uint8_t expected[] = {row.expected.r, row.expected.g, row.expected.b, row.expected.a};
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(read->rgba[channel], expected[channel], 1) << "channel " << channel;
    }
}

TEST_F(SpriteTexturesTest, FramesLoadOnceInOrderSkippingWhatIsMissing)
{
    const std::string longest(64, 's');
    const std::string tooLong(65, 's');
    // The prefix is 13 bytes, so the whole path is 161.
    const std::string farFrame(148, 'f');  // "effects/long/" + it passes 160 bytes
    sprites.descriptions = {
        {"glow", "[add]\nglow1.3df\nglow2.3df\nglow3.3df\n"},
        {"Glow", "[add]\nglow1.3df\nglow2.3df\nglow3.3df\n"},
        {longest, "one.3df\n"},
        {tooLong, "one.3df\n"},
        {"long", "[alpha]\n" + farFrame + "\nnear.3df\n"},
        {"broken", "bad.3df\ngood.3df\n"},
        {"bare", "[add]\n"},
        {"lost", "a.3df\nb.3df\n"},
    };
    textures.pictures.emplace("effects/glow/glow1.3df", testing::solidPicture(1, 1, 0xFFFFFFFF));
    textures.pictures.emplace("effects/glow/glow3.3df", testing::solidPicture(3, 1, 0xFFFFFFFF));
    textures.pictures.emplace("effects/Glow/glow1.3df", testing::solidPicture(1, 1, 0xFFFFFFFF));
    textures.pictures.emplace("effects/Glow/glow3.3df", testing::solidPicture(3, 1, 0xFFFFFFFF));
    textures.pictures.emplace("effects/" + longest + "/one.3df", testing::solidPicture(2, 2, 0xFFFFFFFF));
    // The picture exists on purpose: were the overlong path not skipped, a width of 9 would appear
    // in the result.
    textures.pictures.emplace("effects/long/" + farFrame, testing::solidPicture(9, 9, 0xFFFFFFFF));
    textures.pictures.emplace("effects/long/near.3df", testing::solidPicture(4, 4, 0xFFFFFFFF));
    textures.pictures.emplace("effects/broken/bad.3df", RgbaImage{});  // no pixels: SDL refuses it
    textures.pictures.emplace("effects/broken/good.3df", testing::solidPicture(4, 4, 0xFFFFFFFF));

    struct Row {
        const char* name;
        std::string sprite;
        std::vector<int> widths;
        BlendMode mode;
        std::vector<std::string> frameLoads;  // on the first call; the second loads nothing
    };
    const Row rows[] = {
        {"middle frame missing", "glow", {1, 3}, BlendMode::Additive,
         {"effects/glow/glow1.3df", "effects/glow/glow2.3df", "effects/glow/glow3.3df"}},
        {"case differs from the earlier name", "GLOW", {1, 3}, BlendMode::Additive, {}},
        {"64-byte name, no section line", longest, {2}, BlendMode::Screen, {"effects/" + longest + "/one.3df"}},
        {"65-byte name", tooLong, {}, BlendMode::None, {}},
        {"frame path past 160 bytes", "long", {4}, BlendMode::Blend, {"effects/long/near.3df"}},
        {"texture creation fails", "broken", {}, BlendMode::None, {"effects/broken/bad.3df"}},
        {"no frames", "bare", {}, BlendMode::None, {}},
        {"every frame missing", "lost", {}, BlendMode::None, {"effects/lost/a.3df", "effects/lost/b.3df"}},
        {"unknown sprite", "none", {}, BlendMode::None, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const log::Capture capture;
        // The record is cleared before each call, so the first comparison sees this row's loads
        // and the later one sees just the repeat.
        textures.asked.clear();
        const SpriteTextureEntry& first = table->get(row.sprite);
        EXPECT_EQ(textures.asked, row.frameLoads);
        EXPECT_EQ(widths(first), row.widths);
        EXPECT_EQ(first.ok, !row.widths.empty());
        for (const platform::Texture* texture : first.textures) {
            EXPECT_EQ(texture->blendMode(), row.mode);
            EXPECT_EQ(texture->scaleMode(), platform::ScaleMode::Linear);
        }
        textures.asked.clear();
        const SpriteTextureEntry& second = table->get(row.sprite);
        // The same address shows that the entry was kept and not rebuilt, and this holds for
        // failed sprites as well.
        EXPECT_EQ(&second, &first);
        EXPECT_TRUE(textures.asked.empty());
    }
    EXPECT_EQ(&table->get("glow"), &table->get("Glow"));
    // The table and the model cache each asked the source once per lower-cased name.
    const std::vector<std::string> described{"glow", longest, "long", "broken", "bare", "lost", "none"};
    EXPECT_EQ(sprites.askedDescriptions, described);
}

TEST_F(SpriteTexturesTest, NamedTexturesAreKeptByTheirExactBytes)
{
    const std::string fits(87, 'n');  // "textures/" + 87 bytes fill the 96-byte buffer
    // One byte more makes a 97-byte path. Its picture is present below, so the null result comes
    // from the length.
    const std::string tooLong(88, 'n');
    textures.pictures.emplace("textures/sel.3df", testing::solidPicture(2, 2, 0xFFFFFFFF));
    textures.pictures.emplace("textures/SEL.3df", testing::solidPicture(3, 3, 0xFFFFFFFF));
    textures.pictures.emplace("textures/" + fits, testing::solidPicture(4, 4, 0xFFFFFFFF));
    textures.pictures.emplace("textures/" + tooLong, testing::solidPicture(5, 5, 0xFFFFFFFF));
    struct Row {
        const char* name;
        std::string texture;
        int width;  // 0: none
        std::vector<std::string> loads;  // over two calls
    };
    const Row rows[] = {
        {"found once", "sel.3df", 2, {"textures/sel.3df"}},
        {"other case, other texture", "SEL.3df", 3, {"textures/SEL.3df"}},
        {"missing is kept", "gone.3df", 0, {"textures/gone.3df"}},
        {"fills the path buffer", fits, 4, {"textures/" + fits}},
        {"past the path buffer", tooLong, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        textures.asked.clear();
        platform::Texture* first = table->namedTexture(row.texture);
        // The record is not cleared between the two calls, so a single expected path means the
        // second was answered from the table, also when the first found nothing.
        EXPECT_EQ(table->namedTexture(row.texture), first);
        EXPECT_EQ(first == nullptr ? 0 : first->width(), row.width);
        if (first != nullptr) {
            EXPECT_EQ(first->scaleMode(), platform::ScaleMode::Linear);
        }
        EXPECT_EQ(textures.asked, row.loads);
    }
}

} // namespace
} // namespace qm
