// A picture file becomes one texture per sprite frame or one for any other
// picture, with its pixels kept on request; every failure leaves nothing.
#include "loaders/graphics/sprite.h"
#include "loaders/textures/texture_set.h"
#include "renderer_fixture.h"

#include "fixtures/sprite_writer.h"
#include "fixtures/tex3df_writer.h"

namespace qm {
namespace {

using TextureSetLoad = testing::RendererTest;

// Gives three frames of different sizes, two run-encoded and the last one raw, so a loader that
// mixes up frames or encodings shows it in the sizes or pixels. The raw frame has to stay last,
// because FailuresReturnTheirCodes removes the file's final byte and expects that to damage a
// frame.
std::vector<uint8_t> threeFrameSprite()
{
    std::vector<fixtures::SpriteFrameBytes> frames;
    frames.push_back(fixtures::encodeRunFrame(5, 3, fixtures::samplePicture(5, 3, 1)));
    frames.push_back(fixtures::encodeRunFrame(2, 7, fixtures::samplePicture(2, 7, 2)));
    // One word for each pixel of the 2×2 frame, so the count must stay at four if the frame size
    // does.
    const uint16_t words[] = {0xF800, 0x07E0, 0x001F, 0x0000};
    frames.push_back({2, 2, true, fixtures::rawFrameData(0, words)});
    return fixtures::spriteFile(frames);
}

TEST_F(TextureSetLoad, EachKindGivesItsFrames)
{
    // Six values because the depth picture below is 3×2.
    const uint16_t depths[] = {0x1234, 0xFF00, 0, 7, 7, 7};
    const fixtures::BkgTile tile{1, 1, 2, 1, {0xF800, 0x001F}};
    // The two sprite rows share the same bytes and expect the same frames, so the upper-case .SPZ
    // name checks that the extension is matched without regard to case. Pictures that are not
    // sprites expect exactly one size.
    const struct {
        const char* path;
        std::vector<uint8_t> bytes;
        std::vector<TextureSize> sizes;
    } cases[] = {
        {"sprites/three.spr", threeFrameSprite(), {{5, 3}, {2, 7}, {2, 2}}},
        {"sprites/THREE.SPZ", threeFrameSprite(), {{5, 3}, {2, 7}, {2, 2}}},
        {"levels/a/background.bkg", fixtures::bkgFile(4, 3, std::span(&tile, 1)), {{4, 3}}},
        {"levels/a/depth.zbf", fixtures::zbfFile(3, 2, fixtures::encodeDepthStream(depths)), {{3, 2}}},
        {"textures/wall.3df", fixtures::tex3dfSample("rgb565", 32), {{32, 32}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto set = TextureSet::load(renderer(), c.path, c.bytes, false);
        ASSERT_TRUE(set.ok()) << errorName(set.error());
        EXPECT_EQ(set->sizes, c.sizes);
        // Must be an assertion that ends the test, since the loop below indexes the textures by
        // the expected count.
        ASSERT_EQ(set->textures.size(), c.sizes.size());
        for (size_t k = 0; k < c.sizes.size(); ++k) {
            EXPECT_EQ(set->textures[k].width(), static_cast<int>(c.sizes[k].width));
            EXPECT_EQ(set->textures[k].height(), static_cast<int>(c.sizes[k].height));
        }
        // With the last argument false, these per-frame lists stay wholly empty instead of holding
        // one empty slot per frame, so code that indexes them has to check first.
        EXPECT_TRUE(set->images.empty());
        EXPECT_TRUE(set->auxTextures.empty());
        EXPECT_TRUE(set->auxFlags.empty());
        EXPECT_TRUE(set->shadowTextures.empty());
    }
}

TEST_F(TextureSetLoad, SpriteFramesHoldTheirDecodedPixels)
{
    const std::vector<uint8_t> file = threeFrameSprite();
    // The decoder's own output is the reference here, so what is tested is the upload and the
    // frame order, not the decoding.
    const auto frames = spr1::decodeFrames(file);
    ASSERT_TRUE(frames.ok());
    auto set = TextureSet::load(renderer(), "a.spr", file, false);
    ASSERT_TRUE(set.ok());
    ASSERT_EQ(set->textures.size(), frames->size());
    for (size_t k = 0; k < frames->size(); ++k) {
        EXPECT_EQ(testing::readBack(renderer(), set->textures[k]), testing::pixelsOf((*frames)[k])) << k;
    }
}

TEST_F(TextureSetLoad, DepthPictureIsItsHighByteInGrey)
{
    // Only the upper eight bits survive: 0x1234 becomes 0x12 in red, green and blue with alpha
    // 255, and the 0x34 is dropped.
    const uint16_t depths[] = {0x1234, 0xFF00};
    auto set = TextureSet::load(renderer(), "d.zbf", fixtures::zbfFile(2, 1, fixtures::encodeDepthStream(depths)),
                                false);
    ASSERT_TRUE(set.ok());
    EXPECT_EQ(testing::readBack(renderer(), set->textures[0]),
              (std::vector<uint8_t>{0x12, 0x12, 0x12, 255, 0xFF, 0xFF, 0xFF, 255}));
}

TEST_F(TextureSetLoad, KeptPixelsAreCopiesWithEmptySlots)
{
    const std::vector<uint8_t> file = threeFrameSprite();
    const auto frames = spr1::decodeFrames(file);
    ASSERT_TRUE(frames.ok());
    auto set = TextureSet::load(renderer(), "a.spr", file, true);
    ASSERT_TRUE(set.ok());
    EXPECT_TRUE(set->keepPixels);
    ASSERT_EQ(set->images.size(), 3u);
    // Keeping pixels gives every frame a slot in the side lists. The image slots are filled, while
    // the optional texture slots exist but hold nothing until someone assigns them.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(set->images[k].width, (*frames)[k].width);
        EXPECT_EQ(testing::pixelsOf(set->images[k]), testing::pixelsOf((*frames)[k]));
        EXPECT_FALSE(set->auxTextures[k].has_value());
        EXPECT_FALSE(set->shadowTextures[k].has_value());
    }
    EXPECT_EQ(set->auxFlags, (std::vector<uint8_t>{0, 0, 0}));

    // A slot the drawing code fills dies with the set.
    auto shadow = platform::Texture::create(renderer(), platform::TextureFormat::Rgba,
                                            platform::TextureAccess::Static, 2, 2);
    ASSERT_TRUE(shadow.ok());
    // Moves the texture into the middle slot, so deinit meets a list with both filled and empty
    // slots.
    set->shadowTextures[1] = std::move(shadow).value();
    // Besides emptying the lists, deinit turns keepPixels off again, so a set that is reused must
    // switch it back on before adding images.
    set->deinit();
    EXPECT_TRUE(set->textures.empty());
    EXPECT_TRUE(set->sizes.empty());
    EXPECT_TRUE(set->images.empty());
    EXPECT_TRUE(set->shadowTextures.empty());
    EXPECT_FALSE(set->keepPixels);
}

TEST_F(TextureSetLoad, AddImageGrowsTheSetAndLeavesTheImageTheCallers)
{
    TextureSet set;
    // Has to be set before the first addImage, so that images and auxFlags grow along with the
    // textures.
    set.keepPixels = true;
    auto image = RgbaImage::blank(3, 1);
    ASSERT_TRUE(image.ok());
    // A marker byte, checked again after both calls to show that addImage did not change the
    // caller's image.
    image->bytes()[0] = 200;
    ASSERT_TRUE(set.addImage(renderer(), *image).ok());
    // The same image goes in twice on purpose: duplicates are not merged, and the count becomes 2.
    ASSERT_TRUE(set.addImage(renderer(), *image).ok());
    EXPECT_EQ(set.frameCount(), 2u);
    EXPECT_EQ(image->bytes()[0], 200);
    // Different addresses prove that the set keeps its own pixel copy instead of pointing into the
    // caller's image.
    EXPECT_NE(set.images[0].bytes().data(), image->bytes().data());

    const auto empty = RgbaImage::blank(0, 0);
    ASSERT_TRUE(empty.ok());
    // No texture can be made from a 0×0 image, so this add fails. The lists run in parallel by
    // frame index, so all of them must still have length 2; one stray entry would shift every
    // later frame.
    const Status failed = set.addImage(renderer(), *empty);
    EXPECT_EQ(failed.error(), Error::Sdl);
    EXPECT_EQ(set.frameCount(), 2u);
    EXPECT_EQ(set.sizes.size(), 2u);
    EXPECT_EQ(set.images.size(), 2u);
    EXPECT_EQ(set.auxFlags.size(), 2u);
}

TEST_F(TextureSetLoad, FailuresReturnTheirCodes)
{
    // The lost byte belongs to the raw third frame, so the whole load fails even though the first
    // two frames are intact.
    std::vector<uint8_t> shortRaw = threeFrameSprite();
    shortRaw.pop_back();
    std::vector<uint8_t> badMagic = threeFrameSprite();
    badMagic[3] = 'X';
    // Starts at column 3 and is 2 wide, so it would reach column 4 of a picture whose columns run
    // from 0 to 3.
    const fixtures::BkgTile outside{3, 0, 2, 1, {1, 2}};
    // The first three rows are refused by name alone: valid sprite bytes under .png or .wav do not
    // help, and .txt fails even with no bytes. The other rows have a supported extension and get
    // the code of the format's own check.
    const struct {
        const char* path;
        std::vector<uint8_t> bytes;
        Error error;
    } cases[] = {
        {"a.png", threeFrameSprite(), Error::UnsupportedResource},
        {"a.wav", threeFrameSprite(), Error::UnsupportedResource},
        {"a.txt", {}, Error::UnsupportedResource},
        {"a.spr", shortRaw, Error::BadFrame},
        {"a.spr", badMagic, Error::BadMagic},
        {"a.spr", {'s', 'p', 'r'}, Error::Truncated},
        {"a.bkg", fixtures::bkgFile(4, 1, std::span(&outside, 1)), Error::BadTile},
        {"a.zbf", {'z', 'b', 'c', '1', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0x40}, Error::BadData},
        {"a.jpg", {1, 2, 3}, Error::BadJpeg},
        {"a.3df", {'3', 'd', 'f', '\n'}, Error::BadHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto set = TextureSet::load(renderer(), c.path, c.bytes, true);
        ASSERT_FALSE(set.ok());
        EXPECT_EQ(set.error(), c.error) << errorName(set.error());
    }
}

} // namespace
} // namespace qm
