/*
 * Builds small CZC1 font files in memory, parses them and merges pairs of them, comparing glyphs,
 * whole-font values and errors. The font writer's own layout is checked first, because the later
 * tests take their input from it. Parsed glyphs are views into the file's bytes, so a test that
 * reads pixels keeps those bytes in a variable. Merging returns a new file, which is parsed again
 * to look at the result.
 */
#include "loaders/graphics/bitmap_font.h"

#include "fixtures/bytes.h"
#include "fixtures/font_writer.h"
#include "loaders/store/read_le.h"
#include "loaders/rgba_image_support.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using fixtures::czc1File;
using fixtures::FontGlyph;

TEST(FontWriter, HeadTableAndRecordsMatchTheLayout)
{
    const std::vector<uint8_t> file = czc1File({{'A', {1, 2, {5, 6}, {}}}});
    // 1,032 bytes come before the body: 4 of magic, 4 of body size and 256 offsets of 4 bytes.
    ASSERT_EQ(file.size(), 1032u + 20u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CZC1");
    EXPECT_EQ(readU32(file.data() + 4), 20u);                 // body: 16-byte head, 2 pixels, 2 padding
    EXPECT_EQ(readU32(file.data() + 8 + 4 * 'A'), 0u);        // offset relative to the body
    // An offset with all bits set marks a character without a glyph. Zero cannot do so, as it is
    // the first record's place.
    EXPECT_EQ(readU32(file.data() + 8 + 4 * 'B'), 0xFFFFFFFFu);
    EXPECT_EQ(readU32(file.data() + 1032 + 4), 2u);           // height
    EXPECT_EQ(file[1032 + 16], 5);
}

TEST(BitmapFont, EmptyFontHasNoGlyphs)
{
    auto font = BitmapFont::parse(czc1File({}));
    ASSERT_TRUE(font.ok());
    for (const BitmapGlyph& glyph : font->glyphs) EXPECT_FALSE(glyph.present);
    EXPECT_EQ(font->lineHeight, 0u);
    // With no pixels to count, the highest value is still 1 and not 0.
    EXPECT_EQ(font->highestValue, 1);
    EXPECT_EQ(font->backgroundValue, 0);
}

TEST(BitmapFont, GlyphsPointIntoTheFileAndValuesAreCounted)
{
    const std::vector<uint8_t> file = czc1File({
        {'a', {2, 3, {4, 4, 9, 4, 9, 9}, {}}},
        {'b', {1, 5, {2, 2, 2, 200, 4}, {}}},
        {' ', {0, 7, {}, {}}},
    });
    auto font = BitmapFont::parse(file);
    ASSERT_TRUE(font.ok());
    const BitmapGlyph& a = font->glyphs['a'];
    EXPECT_TRUE(a.present);
    EXPECT_EQ(a.width, 2u);
    EXPECT_EQ(a.height, 3u);
    EXPECT_EQ(a.pixelCount, 6u);
    // The two bounds show that the pixels were not copied, so the file must outlive the font.
    EXPECT_GE(a.pixels.data(), file.data());
    EXPECT_LT(a.pixels.data(), file.data() + file.size());
    EXPECT_EQ(a.pixels[2], 9);
    const BitmapGlyph& blank = font->glyphs[' '];
    EXPECT_TRUE(blank.present);
    EXPECT_TRUE(blank.pixels.empty());
    // The blank sets the line height: it is 7 high but 0 wide, so a glyph without pixels counts
    // here.
    EXPECT_EQ(font->lineHeight, 7u);
    EXPECT_EQ(font->highestValue, 200);
    EXPECT_EQ(font->backgroundValue, 4);  // 4 occurs four times, 2 and 9 three times each
}

TEST(BitmapFont, TieGoesToTheSmallerValue)
{
    // 9 and 3 occur twice each and 9 comes first, so neither the order in the file nor the larger
    // value decides.
    auto font = BitmapFont::parse(czc1File({{'x', {4, 1, {9, 3, 9, 3}, {}}}}));
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(font->backgroundValue, 3);
    EXPECT_EQ(font->highestValue, 9);
}

// Builds a font whose one glyph is code 65, at the given offset. The body size in the head stays
// 0, and cases that pass with it show that the limit comes from the real length. The last resize
// sets the exact body length, cutting the glyph head if the body is under 16 bytes.
std::vector<uint8_t> withOffset(uint32_t offset, size_t bodyBytes, uint32_t width = 0, uint32_t height = 0)
{
    fixtures::Bytes out;
    out.str("CZC1").u32(0);
    for (size_t code = 0; code < 256; ++code) out.u32(code == 65 ? offset : 0xFFFFFFFF);
    out.u32(width).u32(height).zeros(8);
    out.zeros(bodyBytes > 16 ? bodyBytes - 16 : 0);
    std::vector<uint8_t> bytes = out.take();
    bytes.resize(1032 + bodyBytes);
    return bytes;
}

TEST(BitmapFont, ShortFilesAndGlyphsPastTheEndAreRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Error error;
    };
    std::vector<uint8_t> badMagic = czc1File({});
    badMagic[3] = '2';
    // The pairs sit on either side of a limit: 2 × 3 pixels need 6 bytes after the head, so 5 fail
    // and 6 pass. The last two would wrap in 32 bits: 0x10000 × 0x10000 becomes 0, and 0xFFFFFFF0
    // + 16 becomes 0, and both would then seem to fit.
    const Case cases[] = {
        {"1031 bytes", std::vector<uint8_t>(1031, 0), Error::Truncated},
        {"bad magic", badMagic, Error::BadMagic},
        {"glyph head past the body", withOffset(1, 16), Error::Truncated},
        {"glyph head exactly at the end", withOffset(0, 16), Error::None},
        {"pixels past the body", withOffset(0, 16 + 5, 2, 3), Error::Truncated},
        {"pixels exactly to the end", withOffset(0, 16 + 6, 2, 3), Error::None},
        {"pixel count past 32 bits", withOffset(0, 32, 0x10000, 0x10000), Error::Truncated},
        {"offset near 2^32", withOffset(0xFFFFFFF0, 32), Error::Truncated},
    };
    for (const Case& c : cases) {
        auto font = BitmapFont::parse(c.bytes);
        EXPECT_EQ(font.ok() ? Error::None : font.error(), c.error) << c.name;
    }
}

TEST(FontMerge, VariantGlyphsWinAndTakeTheBaseBackground)
{
    // The base's commonest value is 255 (five times) and the variant's is 0 (twice), so the merge
    // exchanges those two values in the variant's glyphs. The 5 in 'c' is neither and stays. The
    // eight trailing numbers fill bytes 8 to 15 of the glyph head.
    const std::vector<uint8_t> base = czc1File({
        {'a', {2, 2, {255, 255, 255, 1}, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {'b', {3, 1, {255, 0, 255}, {}}},
    });
    const std::vector<uint8_t> variant = czc1File({
        {'b', {3, 1, {0, 255, 0}, {9, 9, 9, 9, 9, 9, 9, 9}}},
        {'c', {1, 1, {5}, {}}},
    });
    auto merged = fonts::mergeVariant(base, variant);
    ASSERT_TRUE(merged.ok()) << merged.error();
    // The font refers to the merged bytes, so the result must stay alive while pixels are read.
    auto font = BitmapFont::parse(*merged);
    ASSERT_TRUE(font.ok());
    const auto pixels = [&](uint8_t code) {
        const auto& p = font->glyphs[code].pixels;
        return std::vector<uint8_t>(p.begin(), p.end());
    };
    EXPECT_EQ(pixels('a'), (std::vector<uint8_t>{255, 255, 255, 1}));  // base glyph unchanged
    EXPECT_EQ(pixels('b'), (std::vector<uint8_t>{255, 0, 255}));       // 0 and 255 exchanged
    EXPECT_EQ(pixels('c'), (std::vector<uint8_t>{5}));
    EXPECT_FALSE(font->glyphs['d'].present);
    // Records start on multiples of 4 and keep their heads' unread bytes.
    const uint8_t* body = merged->data() + 1032;
    for (const uint8_t code : {'a', 'b', 'c'}) {
        const uint32_t offset = readU32(merged->data() + 8 + 4 * code);
        EXPECT_EQ(offset % 4, 0u);
        EXPECT_EQ(body[offset + 8], code == 'a' ? 1 : code == 'b' ? 9 : 0);
    }
    EXPECT_EQ(readU32(merged->data() + 4), merged->size() - 1032);
}

TEST(FontMerge, SameBackgroundCopiesVariantPixelsAsTheyAre)
{
    // Both files have 0 as their commonest value, so nothing is exchanged. The variant's glyph
    // replaces the base's as a whole, with its width of 3 and not 2.
    const std::vector<uint8_t> base = czc1File({{'a', {2, 1, {0, 0}, {}}}});
    const std::vector<uint8_t> variant = czc1File({{'a', {3, 1, {0, 7, 0}, {}}}});
    auto merged = fonts::mergeVariant(base, variant);
    ASSERT_TRUE(merged.ok());
    auto font = BitmapFont::parse(*merged);
    ASSERT_TRUE(font.ok());
    EXPECT_EQ(std::vector<uint8_t>(font->glyphs['a'].pixels.begin(), font->glyphs['a'].pixels.end()),
              (std::vector<uint8_t>{0, 7, 0}));
}

TEST(FontMerge, ErrorsOfEitherFileAreReturned)
{
    const std::vector<uint8_t> good = czc1File({});
    // Each side is broken in turn while the other is valid, so the error can come from just one
    // file.
    EXPECT_EQ(fonts::mergeVariant(std::vector<uint8_t>(10, 0), good).error(), Error::Truncated);
    std::vector<uint8_t> bad = good;
    bad[0] = 'X';
    EXPECT_EQ(fonts::mergeVariant(good, bad).error(), Error::BadMagic);
}

} // namespace
} // namespace qm
