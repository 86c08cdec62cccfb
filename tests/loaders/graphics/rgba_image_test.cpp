/*
 * Checks the RGB565 conversions and the picture type that owns RGBA bytes. The one-pixel
 * conversion is tested against values worked out by hand and then serves as the reference for the
 * converter that handles whole runs. Fill is checked for its value and for staying inside its run.
 * The rest covers blank pictures, size limits and cloning.
 */
#include "loaders/graphics/rgba_image.h"

#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qm {
namespace {

using media_testing::Pixel;

struct WidenCase {
    uint16_t word;
    Pixel expected;
};

TEST(Rgb565, WidensEachChannelByBitReplication)
{
    // The top bits are repeated below the channel's own bits: 5-bit 10000 becomes 10000100 = 132
    // and 6-bit 100000 becomes 10000010 = 130. This way full intensity reaches 255 instead of 248
    // or 252.
    const WidenCase cases[] = {
        {0xF800, {255, 0, 0, 255}},   {0x07E0, {0, 255, 0, 255}}, {0x001F, {0, 0, 255, 255}},
        {0x0000, {0, 0, 0, 255}},     {0xFFFF, {255, 255, 255, 255}},
        {0x8410, {132, 130, 132, 255}},  // 10000 100000 10000
        {0x0821, {8, 4, 8, 255}},        // 00001 000001 00001
    };
    for (const WidenCase& c : cases) {
        const uint32_t pixel = rgba::fromRgb565(c.word);
        // Red sits in the lowest byte of the pixel and alpha in the highest.
        const Pixel got = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)};
        EXPECT_EQ(got, c.expected) << std::hex << c.word;
    }
}

// The run converters against the one-pixel conversion: every RGB565 word,
// in runs of every length up to 40 (whole vector blocks, the overlapping last
// block and the pixel-by-pixel short runs), and fill the same way.
TEST(RgbaImage, RunConvertersAgreeWithThePixelConversionForEveryWord)
{
    std::vector<uint8_t> words(2 * 65536 + 2 * 40);
    for (uint32_t w = 0; w < 65536 + 40; ++w) {
        // Words are stored low byte first, and word w sits at byte 2 * w, so a run's start index
        // is also its first value.
        words[2 * w] = static_cast<uint8_t>(w);
        words[2 * w + 1] = static_cast<uint8_t>(w >> 8);
    }
    std::vector<uint8_t> out(4 * 65536);
    rgba::fromRgb565Words(words.data(), out.data(), 65536);
    for (uint32_t w = 0; w < 65536; ++w) {
        uint32_t pixel;
        std::memcpy(&pixel, &out[4 * w], 4);
        ASSERT_EQ(pixel, rgba::fromRgb565(static_cast<uint16_t>(w))) << w;
    }
    for (size_t count = 0; count <= 40; ++count) {
        const size_t start = 1000 + 37 * count;
        // Leaves 4 bytes of 0xEE on both sides of the run. The bytes right next to it are checked
        // afterwards, so a block that writes too far is caught, even for a run of 0 pixels.
        std::vector<uint8_t> run(4 * count + 8, 0xEE);
        rgba::fromRgb565Words(words.data() + 2 * start, run.data() + 4, count);
        for (size_t k = 0; k < count; ++k) {
            uint32_t pixel;
            std::memcpy(&pixel, &run[4 + 4 * k], 4);
            ASSERT_EQ(pixel, rgba::fromRgb565(static_cast<uint16_t>(start + k))) << count << " " << k;
        }
        EXPECT_EQ(run[3], 0xEE) << count;
        EXPECT_EQ(run[4 + 4 * count], 0xEE) << count;

        std::vector<uint8_t> filled(4 * count + 8, 0xEE);
        rgba::fill(filled.data() + 4, 0x11223344u, count);
        for (size_t k = 0; k < count; ++k) {
            uint32_t pixel;
            std::memcpy(&pixel, &filled[4 + 4 * k], 4);
            ASSERT_EQ(pixel, 0x11223344u) << count << " " << k;
        }
        EXPECT_EQ(filled[3], 0xEE) << count;
        EXPECT_EQ(filled[4 + 4 * count], 0xEE) << count;
    }
}

TEST(RgbaImage, BlankPictureIsTransparentAndEmptyPictureHasNoBytes)
{
    auto image = RgbaImage::blank(3, 2);
    ASSERT_TRUE(image.ok());
    // 3 * 2 pixels of 4 bytes make 24.
    EXPECT_EQ(image->bytes().size(), 24u);
    for (const Pixel& p : media_testing::allPixels(*image)) EXPECT_EQ(p, media_testing::kClear);

    // A side of zero is a valid empty picture, not an error, whatever the other side is.
    auto empty = RgbaImage::blank(0, 500);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->bytes().empty());
}

TEST(RgbaImage, RefusesAbsurdSizesWithoutAllocating)
{
    // Four times this product does not fit in 64 bits, so a size that wraps must not be taken for
    // a small one.
    EXPECT_EQ(RgbaImage::blank(0xFFFFFFFF, 0xFFFFFFFF).error(), Error::OutOfMemory);
    // This is one column more than 16384 by 16384 and comes to just over 1 GiB of pixels.
    EXPECT_EQ(RgbaImage::blank(16385, 16384).error(), Error::OutOfMemory);
}

TEST(RgbaImage, CloneOwnsItsOwnPixels)
{
    auto image = RgbaImage::blank(2, 1);
    ASSERT_TRUE(image.ok());
    image->bytes()[0] = 7;
    auto copy = image->clone();
    ASSERT_TRUE(copy.ok());
    // The original is changed after the clone was made, so a copy sharing its bytes would show 9
    // instead of 7.
    image->bytes()[0] = 9;
    EXPECT_EQ(copy->bytes()[0], 7);
    EXPECT_EQ(copy->width, 2u);
    EXPECT_NE(copy->pixels.data(), image->pixels.data());
}

} // namespace
} // namespace qm
