/*
 * Decodes bkg1 pictures made in memory and checks where tiles land, how their RGB565 words become
 * RGBA and which error a damaged file gives. A 20-byte head is followed by 20-byte tile records
 * and then by pixels, which the records point to by offset from the file's start. The picture
 * starts transparent and tiles are laid over it in file order. The writer is checked against
 * literal bytes first, as later tests use it for input.
 */
#include "loaders/graphics/bkg_picture.h"

#include "fixtures/bytes.h"
#include "fixtures/sprite_writer.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using fixtures::BkgTile;
using media_testing::kClear;
using media_testing::Pixel;
using media_testing::pixelAt;

constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kGreen = {0, 255, 0, 255};

TEST(BkgWriter, HeadTableAndTilesMatchTheLayout)
{
    const std::vector<BkgTile> tiles = {{1, 2, 1, 1, {0xF800}}};
    // Numbers are stored low byte first. The offset 40 is the head's 20 bytes plus one 20-byte
    // record, so the word 0xF800 follows directly as 0x00, 0xF8.
    const std::vector<uint8_t> expected = {'b', 'k', 'g', '1', 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0,
                                           1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 40, 0, 0, 0, 0x00, 0xF8};
    EXPECT_EQ(fixtures::bkgFile(4, 3, tiles), expected);
}

TEST(BkgDecode, TilesLandAtTheirPlaceLaterOnesWinUncoveredStaysClear)
{
    // The tiles share the point (1, 1), which must come out green because the green tile is
    // second.
    const std::vector<BkgTile> tiles = {{0, 0, 2, 2, std::vector<uint16_t>(4, 0xF800)},
                                        {1, 1, 2, 1, std::vector<uint16_t>(2, 0x07E0)}};
    auto image = bkg1::decode(fixtures::bkgFile(4, 3, tiles));
    ASSERT_TRUE(image.ok()) << errorName(image.error());
    EXPECT_EQ(media_testing::allPixels(*image), (std::vector<Pixel>{kRed, kRed, kClear, kClear,      //
                                                              kRed, kGreen, kGreen, kClear,    //
                                                              kClear, kClear, kClear, kClear}));
}

// Gives the head alone, without the records that tileCount promises; a count above 0 therefore
// makes a file cut off before its table.
std::vector<uint8_t> head(uint32_t tileCount, uint32_t width, uint32_t height, const char* magic = "bkg1")
{
    fixtures::Bytes out;
    out.str(magic).u32(0).u32(tileCount).u32(width).u32(height);
    return out.take();
}

// One tile and zeroed pixels, which begin at byte 40. The pixel length is separate from w × h, so
// a case can make it too short.
std::vector<uint8_t> withTile(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                              uint32_t offset, size_t pixelBytes)
{
    fixtures::Bytes out;
    out.append(head(1, width, height)).u32(x).u32(y).u32(w).u32(h).u32(offset).zeros(pixelBytes);
    return out.take();
}

struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Error::None means that the decoding must succeed.
    Error error;
};

TEST(BkgDecode, HeadAndTilesAreCheckedInOrder)
{
    // A row with two faults fixes the order: 9,000 is too wide, but the absent table is reported
    // first. A tile at 0xFFFFFFFF and 2 wide would end at 1 in 32 bits and seem to fit. A 2 × 2
    // tile needs 8 bytes, so 7 fail and 8 pass. An empty tile may sit right on the far corner.
    const Case cases[] = {
        {"19 bytes", std::vector<uint8_t>(19, 0), Error::Truncated},
        {"bad magic", head(0, 1, 1, "bkg2"), Error::BadMagic},
        {"table past the end", head(1, 1, 1), Error::Truncated},
        {"table checked before the size", head(1, 9000, 1), Error::Truncated},
        {"8192 wide", head(0, 8192, 1), Error::None},
        {"8193 wide", head(0, 8193, 1), Error::BadTile},
        {"8193 high", head(0, 1, 8193), Error::BadTile},
        {"tile past the right edge", withTile(4, 4, 3, 0, 2, 1, 40, 4), Error::BadTile},
        {"tile past the bottom", withTile(4, 4, 0, 4, 1, 1, 40, 2), Error::BadTile},
        {"tile position that wraps in 32 bits", withTile(4, 4, 0xFFFFFFFF, 0, 2, 1, 40, 4), Error::BadTile},
        {"tile pixels past the end", withTile(4, 4, 0, 0, 2, 2, 40, 7), Error::Truncated},
        {"tile offset past the end", withTile(4, 4, 0, 0, 1, 1, 0xFFFFFFFF, 2), Error::Truncated},
        {"empty tile at the far corner", withTile(4, 4, 4, 4, 0, 0, 40, 0), Error::None},
        {"tile exactly at the end", withTile(4, 4, 2, 2, 2, 2, 40, 8), Error::None},
    };
    for (const Case& c : cases) {
        auto image = bkg1::decode(c.bytes);
        EXPECT_EQ(image.ok() ? Error::None : image.error(), c.error) << c.name;
    }
}

TEST(BkgDecode, WideTilesConvertEveryWord)
{
    // 37 is odd, so a conversion that works in blocks has words left over in every row.
    // Neighbouring words differ, so a word that is skipped or shifted shows up.
    std::vector<uint16_t> words(37 * 3);
    for (size_t k = 0; k < words.size(); ++k) words[k] = static_cast<uint16_t>(k * 1777 + 3);
    const std::vector<BkgTile> tiles = {{1, 0, 37, 3, words}};
    auto image = bkg1::decode(fixtures::bkgFile(40, 3, tiles));
    ASSERT_TRUE(image.ok());
    for (uint32_t y = 0; y < 3; ++y) {
        // The tile covers columns 1 to 37 of 40, so the outer columns must stay clear; a row
        // written too far would colour them.
        EXPECT_EQ(pixelAt(*image, 0, y), kClear);
        EXPECT_EQ(pixelAt(*image, 39, y), kClear);
        for (uint32_t x = 0; x < 37; ++x) {
            // The packed value has red in its lowest byte, then green and blue. Alpha must be 255,
            // as RGB565 carries none.
            const uint32_t p = rgba::fromRgb565(words[y * 37 + x]);
            ASSERT_EQ(pixelAt(*image, x + 1, y), (Pixel{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), 255}))
                << x << "," << y;
        }
    }
}

TEST(BkgDecode, PictureWithoutTilesIsTransparent)
{
    auto image = bkg1::decode(head(0, 3, 2));
    ASSERT_TRUE(image.ok());
    for (const Pixel& p : media_testing::allPixels(*image)) EXPECT_EQ(p, kClear);
}

TEST(BkgHead, SizeNeedsExactlyTwentyBytes)
{
    // The magic is wrong on purpose: the size is read without checking it, so a size is no proof
    // that the file can be decoded.
    const std::vector<uint8_t> bytes = head(0, 640, 480, "xxxx");
    const auto size = bkg1::sizeFromHead(bytes);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 640u);
    EXPECT_EQ(size->height, 480u);
    EXPECT_FALSE(bkg1::sizeFromHead(std::span(bytes).first(19)).has_value());
}

} // namespace
} // namespace qm
