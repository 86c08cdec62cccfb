/*
 * Exercises the 3df texture loader: parsing the text head, finding the tables and texels behind
 * it, converting each texel format to RGBA and walking the mip chain. The steps feed each other:
 * parseHeader gives the format and body offset, locatePixels uses them to find the tables and the
 * first texel, and decodeLevel converts a rectangle from there. decodeLargest and decodeMips take
 * a whole file instead. Fixture writers build the files, and expected pixels are worked out by
 * hand or compared with one-texel decodes.
 */
#include "loaders/graphics/tex3df.h"

#include "fixtures/tex3df_writer.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm {
namespace {

using fixtures::bigEndianWords;
using fixtures::tex3dfFile;
using fixtures::tex3dfHead;
using media_testing::bytesOf;
using media_testing::Pixel;
using media_testing::pixelAt;

TEST(Tex3dfWriter, HeadIsTheFourTextLines)
{
    // The smallest level comes before the largest, and the aspect ratio is width before height.
    // Other tests rely on this argument order when they build heads.
    EXPECT_EQ(tex3dfHead("rgb565", 1, 256, 8, 1), "3df v1.1\nrgb565\nlod range: 1 256\naspect ratio: 8 1\n");
    // Texels are big-endian: the first byte holds bits 15-8.
    const uint16_t word = 0xF800;
    EXPECT_EQ(bigEndianWords(std::span(&word, 1)), (std::vector<uint8_t>{0xF8, 0x00}));
}

// One head and its expected outcome. Cases that expect an error leave the size fields at their
// defaults, and the loop never reads them.
struct HeadCase {
    const char* name;
    std::string text;
    Error error;  // None when the head parses
    uint32_t width = 0, height = 0, mips = 0;
    Tex3dfFormat format = Tex3dfFormat::P8;
};

TEST(Tex3dfHead, ParsesSizesMipCountAndFormatOrRefuses)
{
    // The largest level gives the longer side and the aspect ratio divides the other: 256 at 8:1
    // is 256 × 32. The mip count is the number of halvings from largest to smallest plus one, so
    // 256 down to 1 gives 9 and 16 down to 4 gives 3. Cases with two faults pin the order of
    // checks: first line, format word, then numbers.
    const HeadCase cases[] = {
        {"wide aspect", tex3dfHead("argb1555", 1, 256, 8, 1), Error::None, 256, 32, 9, Tex3dfFormat::Argb1555},
        {"tall aspect", tex3dfHead("argb1555", 1, 256, 1, 8), Error::None, 32, 256, 9, Tex3dfFormat::Argb1555},
        {"single level", tex3dfHead("i8", 256, 256, 1, 1), Error::None, 256, 256, 1, Tex3dfFormat::I8},
        {"smallest 0 counts as 1", tex3dfHead("a8", 0, 8, 1, 1), Error::None, 8, 8, 4, Tex3dfFormat::A8},
        {"every word", tex3dfHead("argb8888", 4, 16, 2, 1), Error::None, 16, 8, 3, Tex3dfFormat::Argb8888},
        {"carriage returns and blanks trimmed",
         "  3dfv1.1 \r\n yiq\r\n lod range:   2    8  words after\r\n aspect ratio: 1 1\r\n", Error::None, 8, 8, 3,
         Tex3dfFormat::Yiq},
        {"capital format word", tex3dfHead("ARGB1555", 1, 256, 8, 1), Error::UnsupportedFormat},
        {"unknown word", tex3dfHead("rgb555", 1, 8, 1, 1), Error::UnsupportedFormat},
        {"word too long", tex3dfHead("argb88888", 1, 8, 1, 1), Error::UnsupportedFormat},
        {"three lines", "3df v1.1\nrgb565\nlod range: 1 8\naspect ratio: 1 1", Error::BadHeader},
        {"bad first line", "3d\nrgb565\nlod range: 1 8\naspect ratio: 1 1\n", Error::BadHeader},
        {"first line checked before the word", "x3df\nnope\nlod range: 1 8\naspect ratio: 1 1\n", Error::BadHeader},
        {"word checked before the numbers", "3df\nnope\nlod range: 1\naspect ratio: 1 1\n", Error::UnsupportedFormat},
        {"one lod number", "3df\nrgb565\nlod range: 8\naspect ratio: 1 1\n", Error::BadHeader},
        {"no lod prefix", "3df\nrgb565\nlod: 1 8\naspect ratio: 1 1\n", Error::BadHeader},
        {"no aspect prefix", "3df\nrgb565\nlod range: 1 8\naspect: 1 1\n", Error::BadHeader},
        {"number with letters", "3df\nrgb565\nlod range: 1 8x\naspect ratio: 1 1\n", Error::BadHeader},
        {"number past 32 bits", "3df\nrgb565\nlod range: 1 4294967296\naspect ratio: 1 1\n", Error::BadHeader},
        {"zero aspect", tex3dfHead("rgb565", 1, 8, 0, 1), Error::BadHeader},
        {"zero largest", tex3dfHead("rgb565", 0, 0, 1, 1), Error::BadHeader},
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto head = tex3df::parseHeader(bytesOf(c.text));
        if (c.error != Error::None) {
            EXPECT_EQ(head.error(), c.error);
            continue;
        }
        ASSERT_TRUE(head.ok()) << errorName(head.error());
        EXPECT_EQ(head->width, c.width);
        EXPECT_EQ(head->height, c.height);
        EXPECT_EQ(head->mipCount, c.mips);
        EXPECT_EQ(head->format, c.format);
        // The body starts directly after the fourth newline, with no padding. That is also why a
        // fourth line without its newline is refused.
        EXPECT_EQ(head->bodyOffset, c.text.size());
    }
}

TEST(Tex3dfTables, PaletteAndColourTableMustBeWhole)
{
    // The palette is 256 entries of 4 bytes, 1024 in all, so 1023 is one byte short. The format is
    // passed to locatePixels separately, which lets the same head serve for the other formats
    // below.
    const std::string head = tex3dfHead("p8", 1, 1, 1, 1);
    const std::vector<uint8_t> shortPalette = tex3dfFile(head, std::vector<uint8_t>(1023, 0), {});
    EXPECT_EQ(tex3df::locatePixels(Tex3dfFormat::P8, shortPalette, head.size()).error(), Error::Truncated);

    const std::vector<uint8_t> palette = tex3dfFile(head, fixtures::tex3dfPalette(), {});
    auto located = tex3df::locatePixels(Tex3dfFormat::P8, palette, head.size());
    ASSERT_TRUE(located.ok());
    EXPECT_EQ(located->texelOffset, head.size() + 1024);
    EXPECT_EQ(located->tables.palette.size(), 1024u);

    // The YIQ table is 16 + 12 + 12 two-byte words, 80 bytes, and 79 must fail.
    const std::vector<uint8_t> shortTable = tex3dfFile(head, std::vector<uint8_t>(79, 0), {});
    EXPECT_EQ(tex3df::locatePixels(Tex3dfFormat::Yiq, shortTable, head.size()).error(), Error::Truncated);

    // A format without a table begins its texels right at the body, even though 1024 bytes that
    // could be a palette happen to lie there.
    auto plain = tex3df::locatePixels(Tex3dfFormat::Rgb565, palette, head.size());
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->texelOffset, head.size());
}

struct TexelCase {
    const char* word;
    std::vector<uint8_t> texel;
    Pixel expected;
};

// Runs a 1 × 1 texture through the whole path from head to pixel. A failed decode or a wrong size
// gives nullopt, so the caller stops before comparing a pixel that doesn't exist.
std::optional<Pixel> decodeOneTexel(const TexelCase& c, const std::vector<uint8_t>& tables)
{
    const std::vector<uint8_t> file = tex3dfFile(tex3dfHead(c.word, 1, 1, 1, 1), tables, c.texel);
    auto image = tex3df::decodeLargest(file);
    if (!image.ok() || image->width != 1 || image->height != 1) return std::nullopt;
    return pixelAt(*image, 0, 0);
}

TEST(Tex3dfDecode, ConvertsOneTexelOfEveryFormat)
{
    // Narrow channels widen by repeating their top bits: in 0x8410 the 5-bit 16 becomes 128 + 4 =
    // 132 and the 6-bit 32 becomes 128 + 2 = 130. A 4-bit channel is multiplied by 17, so 0x1234
    // gives alpha 17 and colours 34, 51, 68. Colour survives zero alpha, as 0x7FFF shows. Alpha
    // comes first in the file but last in the pixel.
    const TexelCase cases[] = {
        {"rgb565", {0xF8, 0x00}, {255, 0, 0, 255}},
        {"rgb565", {0x84, 0x10}, {132, 130, 132, 255}},
        {"argb1555", {0x7F, 0xFF}, {255, 255, 255, 0}},
        {"argb1555", {0x80, 0x00}, {0, 0, 0, 255}},
        {"argb4444", {0x12, 0x34}, {34, 51, 68, 17}},
        {"i8", {0x80}, {128, 128, 128, 255}},
        {"a8", {0x80}, {255, 255, 255, 128}},
        {"ai88", {0x40, 0x90}, {0x90, 0x90, 0x90, 0x40}},
        {"argb8888", {0x11, 0x22, 0x33, 0x44}, {0x22, 0x33, 0x44, 0x11}},
        {"p8", {3}, {3, 252, 3 ^ 0x5A, 255}},  // palette entry byte 0 (A) ignored
    };
    for (const TexelCase& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string word = c.word;
        const auto got = decodeOneTexel(c, word == "p8" ? fixtures::tex3dfPalette() : std::vector<uint8_t>{});
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
}

TEST(Tex3dfDecode, LongRowsConvertLikeSingleTexels)
{
    // 8-texel blocks and the texels after them must agree with one-texel decodes.
    for (const char* word : {"p8", "argb4444", "yiq", "rgb565", "argb1555", "i8", "a8", "ai88", "argb8888"}) {
        SCOPED_TRACE(word);
        const std::vector<uint8_t> file = fixtures::tex3dfSample(word, 32);
        auto head = tex3df::parseHeader(file);
        ASSERT_TRUE(head.ok());
        auto located = tex3df::locatePixels(head->format, file, head->bodyOffset);
        ASSERT_TRUE(located.ok());
        // 27 texels are three blocks of 8 and 3 left over, so both paths run. The width is passed
        // in directly and needn't match the one in the head.
        auto row = tex3df::decodeLevel(head->format, located->tables, file, located->texelOffset, 27, 1);
        ASSERT_TRUE(row.ok());
        const uint32_t perTexel = tex3df::bytesPerTexel(head->format);
        for (uint32_t x = 0; x < 27; ++x) {
            // Reusing the row's tables and moving only the offset makes the single decode read
            // exactly the same texel bytes as position x of the row.
            const uint64_t offset = located->texelOffset + x * perTexel;
            auto one = tex3df::decodeLevel(head->format, located->tables, file, offset, 1, 1);
            ASSERT_TRUE(one.ok());
            EXPECT_EQ(pixelAt(*row, x, 0), pixelAt(*one, 0, 0)) << x;
        }
    }
}

TEST(Tex3dfDecode, YiqSumsClampToTheByteRange)
{
    std::array<uint16_t, 16> y{};
    y[0] = 0x0164;  // only the low byte counts: 100
    y[1] = 250;
    y[2] = 10;
    // Both colour tables hold four rows of three channels, so the index is 3 × row + channel: i[4]
    // is row 1, green. Entries left at 0 add nothing to the sum.
    std::array<int16_t, 12> i{};
    std::array<int16_t, 12> q{};
    i[3] = 20;   // row 1: R
    i[4] = -5;   // row 1: G
    q[6] = -30;  // row 2: R
    q[8] = 7;    // row 2: B
    const auto table = fixtures::tex3dfColourTable(y, i, q);
    struct Case {
        uint8_t texel;
        Pixel expected;
    };
    const Case cases[] = {
        {0x00, {100, 100, 100, 255}},
        {0x16, {240, 245, 255, 255}},  // y 250, I row 1, Q row 2: R 250+20-30, G 245, B 257 clamps
        {0x26, {0, 5, 17, 255}},       // y 10: R 10+20-30 = 0, G 5, B 17
        {0x22, {0, 10, 17, 255}},      // y 10, I row 0, Q row 2: R -20 clamps to 0
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = tex3dfFile(tex3dfHead("yiq", 1, 1, 1, 1), table, std::vector{c.texel});
        auto image = tex3df::decodeLargest(file);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(pixelAt(*image, 0, 0), c.expected) << int(c.texel);
    }
}

TEST(Tex3dfDecode, RowsComeTopFirstWithoutGaps)
{
    const std::vector<uint16_t> words = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xF81F};
    const auto file = tex3dfFile(tex3dfHead("rgb565", 1, 4, 2, 1), {}, bigEndianWords(words));
    auto head = tex3df::parseHeader(file);
    ASSERT_TRUE(head.ok());
    // The 3 × 2 size is given here, while the head describes 4 × 2. Rows of three 2-byte texels
    // take 6 bytes with no padding, so the second row starts at word 3, which is white; rounding
    // rows up to 8 bytes would start it at the black word 4.
    auto image = tex3df::decodeLevel(Tex3dfFormat::Rgb565, {}, file, head->bodyOffset, 3, 2);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(pixelAt(*image, 2, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(*image, 0, 1), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(*image, 2, 1), (Pixel{255, 0, 255, 255}));
}

TEST(Tex3dfDecode, TexelsPastTheDataAreRefusedBeforeAllocating)
{
    // A 2 × 2 rgb565 level needs 8 bytes, and the file has 7.
    const auto file = tex3dfFile(tex3dfHead("rgb565", 1, 2, 1, 1), {}, std::vector<uint8_t>(7, 0));
    auto head = tex3df::parseHeader(file);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(tex3df::decodeLevel(Tex3dfFormat::Rgb565, {}, file, head->bodyOffset, 2, 2).error(), Error::Truncated);
    // Sizes whose byte count overflows 64 bits, or whose offset does.
    EXPECT_EQ(tex3df::decodeLevel(Tex3dfFormat::Argb8888, {}, file, 0, 0xFFFFFFFF, 0xFFFFFFFF).error(),
              Error::Truncated);
    // Adding one byte to this offset wraps to 0, so a plain test of offset plus size against the
    // file length would let it through.
    EXPECT_EQ(tex3df::decodeLevel(Tex3dfFormat::I8, {}, file, UINT64_MAX, 1, 1).error(), Error::Truncated);
    // A head that claims a huge texture over a few bytes.
    const auto huge = tex3dfFile(tex3dfHead("argb8888", 1, 4294967295u, 1, 1), {}, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(tex3df::decodeLargest(huge).error(), Error::Truncated);
}

// Builds a file whose head always promises nine levels, while the body holds only levelsKept of
// them, less cutBytes from the end. This is how the tests get a file that stops inside its chain.
std::vector<uint8_t> chain(uint32_t levelsKept, uint32_t cutBytes)
{
    // argb1555, 256 × 32, nine levels.
    std::vector<uint8_t> texels;
    uint32_t w = 256, h = 32;
    for (uint32_t level = 0; level < levelsKept; ++level) {
        // Every byte of a level is its number, so a level read from the wrong offset can show up
        // in its colour.
        texels.insert(texels.end(), size_t{w} * h * 2, static_cast<uint8_t>(level));
        // Height reaches 1 after five halvings while width still has three to go. Without the
        // floor of 1 the remaining levels would have no texels.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    texels.erase(texels.end() - cutBytes, texels.end());
    return tex3dfFile(tex3dfHead("argb1555", 1, 256, 8, 1), {}, texels);
}

TEST(Tex3dfMips, ChainHalvesDownToOneByOne)
{
    auto levels = tex3df::decodeMips(chain(9, 0));
    ASSERT_TRUE(levels.ok());
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {256, 32}, {128, 16}, {64, 8}, {32, 4}, {16, 2}, {8, 1}, {4, 1}, {2, 1}, {1, 1}};
    ASSERT_EQ(levels->size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ((*levels)[k].width, expected[k].first);
        EXPECT_EQ((*levels)[k].height, expected[k].second);
        // The level's texels are its own: level k's bytes are all k, so its red is k's bits 14-10.
        const uint32_t red5 = (k << 8 | k) >> 10 & 31;
        EXPECT_EQ(pixelAt((*levels)[k], 0, 0)[0], uint8_t(red5 << 3 | red5 >> 2));
    }
}

TEST(Tex3dfMips, FileCutShortKeepsTheLevelsThatFit)
{
    // The three levels take 16,384, 4,096 and 1,024 bytes. Losing the last byte spoils only the
    // third, which is dropped whole, and the call still succeeds.
    auto levels = tex3df::decodeMips(chain(3, 1));
    ASSERT_TRUE(levels.ok());
    EXPECT_EQ(levels->size(), 2u);

    // When not even the first level fits there is nothing to return, so the same shortage becomes
    // an error instead of an empty list.
    EXPECT_EQ(tex3df::decodeMips(chain(1, 1)).error(), Error::Truncated);
}

} // namespace
} // namespace qm
