#include "loaders/graphics/rgba_image.h"

#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using media_testing::Pixel;

struct WidenCase {
    uint16_t word;
    Pixel expected;
};

TEST(Rgb565, WidensEachChannelByBitReplication)
{
    const WidenCase cases[] = {
        {0xF800, {255, 0, 0, 255}},   {0x07E0, {0, 255, 0, 255}}, {0x001F, {0, 0, 255, 255}},
        {0x0000, {0, 0, 0, 255}},     {0xFFFF, {255, 255, 255, 255}},
        {0x8410, {132, 130, 132, 255}},  // 10000 100000 10000
        {0x0821, {8, 4, 8, 255}},        // 00001 000001 00001
    };
    for (const WidenCase& c : cases) {
        const uint32_t pixel = rgba::fromRgb565(c.word);
        const Pixel got = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)};
        EXPECT_EQ(got, c.expected) << std::hex << c.word;
    }
}

TEST(RgbaImage, BlankPictureIsTransparentAndEmptyPictureHasNoBytes)
{
    auto image = RgbaImage::blank(3, 2);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->bytes().size(), 24u);
    for (const Pixel& p : media_testing::allPixels(*image)) EXPECT_EQ(p, media_testing::kClear);

    auto empty = RgbaImage::blank(0, 500);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->bytes().empty());
}

TEST(RgbaImage, RefusesAbsurdSizesWithoutAllocating)
{
    EXPECT_EQ(RgbaImage::blank(0xFFFFFFFF, 0xFFFFFFFF).error(), Error::OutOfMemory);
    EXPECT_EQ(RgbaImage::blank(16385, 16384).error(), Error::OutOfMemory);
}

TEST(RgbaImage, CloneOwnsItsOwnPixels)
{
    auto image = RgbaImage::blank(2, 1);
    ASSERT_TRUE(image.ok());
    image->bytes()[0] = 7;
    auto copy = image->clone();
    ASSERT_TRUE(copy.ok());
    image->bytes()[0] = 9;
    EXPECT_EQ(copy->bytes()[0], 7);
    EXPECT_EQ(copy->width, 2u);
    EXPECT_NE(copy->pixels.data(), image->pixels.data());
}

} // namespace
} // namespace qm
