/*
 * Checks the front door for pictures, which picks a reader from the path's extension or a given
 * file kind and returns a list of RGBA frames. Small files are built in memory for each format,
 * and mostly the first pixel is compared, since the formats' details belong to their own readers.
 * Failures must come through with the error of the reader that was chosen. The last test covers
 * the length limits of texture and level sprite paths.
 */
#include "loaders/graphics/rgba_image_decode.h"
#include "loaders/store/media_paths.h"

#include "fixtures/sprite_writer.h"
#include "fixtures/tex3df_writer.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

namespace qm {
namespace {

using media_testing::Pixel;
using media_testing::pixelAt;

// Encodes a picture of one flat colour. The fourth channel of colour is ignored, as JPEG has no
// alpha.
std::vector<uint8_t> jpegOf(int width, int height, Pixel colour)
{
    std::vector<uint8_t> rgb;
    for (int k = 0; k < width * height; ++k) rgb.insert(rgb.end(), {colour[0], colour[1], colour[2]});
    std::vector<uint8_t> out;
    // The encoder may hand over its output in several pieces, so each call appends. The lambda
    // captures nothing, because the library takes a plain function pointer, and the vector comes
    // in through context.
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(),
                                                            bytes, bytes + size);
    };
    stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), 95);
    return out;
}

TEST(PictureDecode, EachPictureKindDecodesByItsExtension)
{
    const std::vector<uint16_t> red = {0xF800, 0xF800};
    const std::vector<fixtures::SpriteFrameBytes> frames = {
        {1, 1, true, fixtures::rawFrameData(0xFFFFFFFF, std::vector<uint16_t>{0xF800})},
        {2, 1, true, fixtures::rawFrameData(0xFFFFFFFF, red)},
    };
    const std::vector<fixtures::BkgTile> tiles = {{0, 0, 2, 1, red}};
    const std::vector<uint16_t> depth = {0xC001, 0x8000};
    const std::vector<uint16_t> texel = {0xF800};
    struct Case {
        const char* path;
        std::vector<uint8_t> bytes;
        size_t frames;
        Pixel first;
    };
    // The upper-case path shows that the case of the extension does not matter. Sprites give one
    // image per frame, here 2, and the other kinds give 1. The word 0xF800 is full red, and depth
    // becomes an opaque grey.
    const Case cases[] = {
        {"sprites/a.spr", fixtures::spriteFile(frames), 2, {255, 0, 0, 255}},
        {"sprites/A.SPZ", fixtures::spriteFile(frames), 2, {255, 0, 0, 255}},
        {"levels/x/background.bkg", fixtures::bkgFile(2, 1, tiles), 1, {255, 0, 0, 255}},
        {"levels/x/background.zbf", fixtures::zbfFile(1, 1, depth), 1, {128, 128, 128, 255}},
        {"textures/t.3df",
         fixtures::tex3dfFile(fixtures::tex3dfHead("rgb565", 1, 1, 1, 1), {}, fixtures::bigEndianWords(texel)), 1,
         {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        auto images = picture::decodeFrames(c.path, c.bytes);
        ASSERT_TRUE(images.ok()) << c.path << ": " << images.error();
        ASSERT_EQ(images->size(), c.frames) << c.path;
        EXPECT_EQ(pixelAt(images->front(), 0, 0), c.first) << c.path;
    }
}

TEST(PictureDecode, JpegDecodesToOpaqueRgba)
{
    const std::vector<uint8_t> bytes = jpegOf(16, 8, {200, 40, 40, 255});
    auto images = picture::decodeFrames("levels/x/background.jpg", bytes);
    ASSERT_TRUE(images.ok()) << images.error();
    const RgbaImage& image = images->front();
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 8u);
    const Pixel p = pixelAt(image, 5, 5);
    // JPEG loses some precision even at quality 95, so the colours may be off by 8; alpha is
    // filled in by the decoder and must be exactly 255.
    EXPECT_NEAR(p[0], 200, 8);
    EXPECT_NEAR(p[1], 40, 8);
    EXPECT_NEAR(p[2], 40, 8);
    EXPECT_EQ(p[3], 255);
}

TEST(PictureDecode, DamagedJpegIsBadJpeg)
{
    std::vector<uint8_t> bytes = jpegOf(16, 8, {1, 2, 3, 255});
    // Keeps a correct beginning and cuts off the rest. The next two checks use bytes that do not
    // start like a JPEG, and no bytes.
    bytes.resize(bytes.size() / 3);
    EXPECT_EQ(picture::decodeFrames(FileKind::Jpeg, bytes).error(), Error::BadJpeg);
    EXPECT_EQ(picture::decodeFrames(FileKind::Jpeg, std::vector<uint8_t>(100, 0x55)).error(), Error::BadJpeg);
    EXPECT_EQ(picture::decodeFrames(FileKind::Jpeg, {}).error(), Error::BadJpeg);
}

TEST(PictureDecode, PngSoundsAndOtherKindsAreUnsupportedWhateverTheBytes)
{
    // The bytes are a valid sprite, so the refusal can only come from the path. "a" has no
    // extension, and in "a.spr.txt" the last extension decides.
    const std::vector<uint8_t> sprite = fixtures::spriteFile(std::vector<fixtures::SpriteFrameBytes>{
        {1, 1, true, fixtures::rawFrameData(0xFFFFFFFF, std::vector<uint16_t>{1})}});
    for (const char* path : {"sprites/a.png", "sounds/a.wav", "a", "sprites/a.spr.txt"})
        EXPECT_EQ(picture::decodeFrames(path, sprite).error(), Error::UnsupportedResource) << path;
}

TEST(PictureDecode, DecoderErrorsPassThrough)
{
    // The same twenty zero bytes give two different errors, which shows that the extension chose
    // the reader and its error was kept.
    EXPECT_EQ(picture::decodeFrames("a.spr", std::vector<uint8_t>(20, 0)).error(), Error::BadMagic);
    EXPECT_EQ(picture::decodeFrames("a.3df", std::vector<uint8_t>(20, 0)).error(), Error::BadHeader);
}

TEST(MediaPaths, TextureAndLevelSpritePathsFitTheirBuffers)
{
    EXPECT_EQ(paths::texture("wall.3df", 96), "textures/wall.3df");
    // "textures/" has 9 characters, so 9 + 87 = 96 just fits the given limit and 88 is one too
    // many.
    EXPECT_TRUE(paths::texture(std::string(87, 'a'), 96));
    EXPECT_FALSE(paths::texture(std::string(88, 'a'), 96));
    EXPECT_EQ(paths::depthSprite("L01", "door", "spr"), "levels/L01/sprites/door.spr");
    // "levels/L/sprites/" and ".spr" take 17 + 4 = 21 characters, which leaves 235 for the name
    // within a total of 256.
    EXPECT_TRUE(paths::depthSprite("L", std::string(256 - 21, 'a'), "spr"));
    EXPECT_FALSE(paths::depthSprite("L", std::string(257 - 21, 'a'), "spr"));
}

} // namespace
} // namespace qm
