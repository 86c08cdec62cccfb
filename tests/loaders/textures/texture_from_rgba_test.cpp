// Textures made from decoded pixels hold exactly those pixels, blend by alpha
// and sample nearest (or linearly); a picture SDL cannot hold is a logged Sdl.
#include "loaders/graphics/tex3df.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/log.h"
#include "renderer_fixture.h"

#include "fixtures/tex3df_writer.h"

namespace qm {
namespace {

using TextureFromRgba = testing::RendererTest;

TEST_F(TextureFromRgba, FixtureTexturesReadBackAsDecoded)
{
    // The same 16 by 16 sample goes through five texel formats; each must arrive in the texture as
    // the RGBA bytes the decoder gave, 16 * 16 * 4 = 1024 of them.
    for (const char* format : {"rgb565", "argb1555", "argb4444", "p8", "argb8888"}) {
        SCOPED_TRACE(format);
        const auto image = tex3df::decodeLargest(fixtures::tex3dfSample(format, 16));
        ASSERT_TRUE(image.ok());
        auto texture = texture::fromRgba(renderer(), *image);
        ASSERT_TRUE(texture.ok()) << errorName(texture.error());
        EXPECT_EQ(texture->width(), 16);
        EXPECT_EQ(texture->height(), 16);
        EXPECT_EQ(texture->blendMode(), platform::BlendMode::Blend);
        EXPECT_EQ(texture->scaleMode(), platform::ScaleMode::Nearest);
        // readBack turns blending off for its copy, so texels with low alpha are compared with
        // their full colours.
        EXPECT_EQ(testing::readBack(renderer(), *texture), testing::pixelsOf(*image));
    }
}

TEST_F(TextureFromRgba, HandCodedTexelsReachTheScreen)
{
    // argb1555: 0x7FFF is white without alpha, 0x8000 opaque black; rgb565 0xF800 red.
    const uint16_t words[] = {0x7FFF, 0x8000, 0xFFFF, 0xFC00};
    // A 2 by 2 picture needs exactly the four words above, stored with the high byte first.
    const auto file = fixtures::tex3dfFile(fixtures::tex3dfHead("argb1555", 2, 2, 1, 1), {},
                                           fixtures::bigEndianWords(words));
    const auto image = tex3df::decodeLargest(file);
    ASSERT_TRUE(image.ok());
    auto texture = texture::fromRgba(renderer(), *image);
    ASSERT_TRUE(texture.ok());
    // Traced for 0xFC00: the alpha bit and all five red bits are set, green and blue are zero,
    // which gives 255, 0, 0, 255. The first texel must keep its white although its alpha is 0.
    EXPECT_EQ(testing::readBack(renderer(), *texture),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 255}));
}

TEST_F(TextureFromRgba, LinearVariantSamplesLinearly)
{
    // The pixels do not matter here, only the modes set on the texture.
    const auto image = RgbaImage::blank(4, 2);
    ASSERT_TRUE(image.ok());
    auto texture = texture::fromRgbaLinear(renderer(), *image);
    ASSERT_TRUE(texture.ok());
    EXPECT_EQ(texture->scaleMode(), platform::ScaleMode::Linear);
    EXPECT_EQ(texture->blendMode(), platform::BlendMode::Blend);
}

TEST_F(TextureFromRgba, PictureWithoutPixelsIsALoggedSdlError)
{
    // A width of 0 is accepted by the image itself, so the failure can only come from making the
    // texture.
    const auto empty = RgbaImage::blank(0, 5);
    ASSERT_TRUE(empty.ok());
    // Must exist before the call, or the logged line would not be captured.
    log::Capture capture;
    const auto texture = texture::fromRgba(renderer(), *empty);
    ASSERT_FALSE(texture.ok());
    EXPECT_EQ(texture.error(), Error::Sdl);
    ASSERT_EQ(capture.lines().size(), 1u);
    // rfind from position 0 can match only at the very start, so this checks the line's prefix and
    // leaves SDL's own wording open.
    EXPECT_EQ(capture.lines()[0].rfind("error: SDL: ", 0), 0u) << capture.lines()[0];
}

} // namespace
} // namespace qm
