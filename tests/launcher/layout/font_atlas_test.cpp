/*
 * Bakes the embedded faces into a glyph atlas and checks the steps a text goes through on its way
 * to the screen. A display density gives a font scale and an atlas side, a font id and size choose
 * a slot, and a code point chooses a glyph within that slot. Measuring adds up the glyph advances,
 * and forEachGlyph turns the same glyphs into source and destination boxes. Tests that need an
 * atlas at scale 1 share a single one, so they can compare its slots directly with what it
 * measures. Damaged copies of the faces show that baking reports an error instead of giving an
 * atlas.
 */
#include "launcher/text/font_atlas.h"

#include "launcher/text/faces.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace qm::launcher::text {
namespace {

const FontAtlas& atlasAtScaleOne()
{
    // Baked on the first call and kept until the program ends, so the reference handed out stays
    // valid and later tests skip the baking.
    static const std::unique_ptr<FontAtlas> atlas = [] {
        auto baked = FontAtlas::bake(embeddedFaces(), 1.0f, atlasSideFor(1.0f));
        EXPECT_TRUE(baked.ok());
        return std::move(baked).value();
    }();
    return *atlas;
}

layout::TextConfig font(uint16_t id, uint16_t size, float spacing = 0.0f)
{
    layout::TextConfig config;
    config.fontId = id;
    config.fontSize = size;
    config.letterSpacing = spacing;
    return config;
}

// The side is 1280 times the scale, and the scale stays between 1 and 4: density 5 gives 4 and
// 5120, density 0.5 gives 1 and 1280. A texture limit lowers the scale further, as 4096 / 1280 =
// 3.2 shows, while a limit of 0 counts as no limit.
TEST(FontScale, FollowsTheDensityWithinTheLargestTexture)
{
    struct Case {
        float density;
        int maxTexture;
        float scale;
        int side;
    };
    for (const Case& c : {Case{2, 16384, 2, 2560}, Case{5, 16384, 4, 5120}, Case{0.5f, 16384, 1, 1280},
                          Case{5, 4096, 3.2f, 4096}, Case{1.5f, 0, 1.5f, 1920}}) {
        SCOPED_TRACE(c.density);
        EXPECT_FLOAT_EQ(fontScaleFor(c.density, c.maxTexture), c.scale);
        EXPECT_EQ(atlasSideFor(fontScaleFor(c.density, c.maxTexture)), c.side);
    }
}

// Slot numbers run on from one font id to the next: id 0 starts at 0, id 1 at 6, id 2 at 12 and id
// 3 at 18. A size outside the range takes the slot at that end, so size 1 of id 1 gives 6 and size
// 40 of id 0 gives 3. Id 9 ends up in the slot of id 3.
TEST(FontSlots, TakeTheNearestSizeAndTheSmallerOnATie)
{
    struct Case {
        uint16_t fontId;
        float size;
        int slot;
    };
    for (const Case& c : {Case{1, 11, 7}, Case{1, 13, 8}, Case{0, 13, 3}, Case{0, 40, 3}, Case{1, 1, 6},
                          Case{2, 96, 12}, Case{3, 10, 18}, Case{9, 50, 18}})
        EXPECT_EQ(slotOf(c.fontId, c.size), c.slot) << c.fontId << " " << c.size;
}

// Indices follow the code points in runs. ASCII starts at the space, so '~' is 0x7E - 0x20 = 94.
// The next run starts at U+00A0 with 95, so U+00E9 is 95 + 0x49 = 168. What a family does not hold
// becomes 31, the question mark: U+00E9 has a glyph in family 0 but none in family 3.
TEST(FontSlots, MapCodePointsToGlyphsOrTheQuestionMark)
{
    struct Case {
        char32_t codePoint;
        int family;
        int glyph;
    };
    for (const Case& c : {Case{U' ', 0, 0}, Case{U'~', 0, 94}, Case{U'\u00A0', 0, 95}, Case{U'\u00E9', 0, 168},
                          Case{U'\u0416', 1, 213}, Case{U'\u2026', 0, 309}, Case{U'\u2212', 0, 317},
                          Case{U'\u2265', 2, 323}, Case{U'\u03B1', 0, 31}, Case{U'\u4E2D', 0, 31},
                          Case{U'\t', 0, 31}, Case{U'\u00E9', 3, 31}, Case{U'A', 3, 33}})
        EXPECT_EQ(glyphIndexOf(c.codePoint, c.family), c.glyph) << static_cast<uint32_t>(c.codePoint);
}

TEST(FontAtlas, BrokenPiecesAndUnknownCodePointsMeasureAsQuestionMarks)
{
    const FontAtlas& atlas = atlasAtScaleOne();
    struct Case {
        std::string text;
        std::string same;
        uint16_t fontId;
    };
    // A sequence cut short, such as E2 82, counts as one piece, while bytes that cannot form a
    // sequence, such as C0 80, count one by one. The first text is written as two literals because
    // the b would otherwise be read as part of the hex escape.
    const std::vector<Case> cases = {
        {"a\xFF" "b", "a?b", 0},
        {"x\xE2\x82", "x?", 1},
        {"\xC0\x80", "??", 0},
        {"\xED\xA0\x80", "???", 0},
        {"\xCE\xB1\xCE\xB2", "??", 0},  // Greek
        {"\xE4\xB8\xAD", "?", 1},       // CJK
        {"caf\xC3\xA9", "caf?", 3},     // no accents at the largest size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.same);
        // The letter spacing makes the number of pieces count as well: one piece too many would
        // add 1.5 on top of its advance.
        EXPECT_EQ(atlas.measure(c.text, font(c.fontId, 12, 1.5f)), atlas.measure(c.same, font(c.fontId, 12, 1.5f)));
    }
    // The same word at font id 0 must differ, which shows that the accent has a glyph there and
    // that the match at id 3 comes from the fallback.
    EXPECT_NE(atlas.measure("caf\xC3\xA9", font(0, 12)), atlas.measure("caf?", font(0, 12)));
}

TEST(FontAtlas, CodePointsAFaceLacksTakeTheQuestionMark)
{
    const FontAtlas& atlas = atlasAtScaleOne();
    stbtt_fontinfo info;
    const Faces faces = embeddedFaces();
    ASSERT_TRUE(stbtt_InitFont(&info, faces.regular.data(), 0));
    int lacking = 0;
    for (char32_t codePoint : {U'\u2190', U'\u2191', U'\u2192', U'\u2193', U'\u2194', U'\u2195', U'\u2260',
                               U'\u2261', U'\u2262', U'\u2263', U'\u2264', U'\u2265', U'\u2212', U'\u2010'}) {
        // Asks the face itself what it lacks, so the test does not depend on a fixed list of
        // missing signs.
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(codePoint)) != 0) continue;
        ++lacking;
        const int glyph = glyphIndexOf(codePoint, 0);
        // The glyph index is worked out without looking at the face, so a lacking sign can still
        // have an entry of its own. That entry must then equal the question mark's in full: box,
        // offsets and advance.
        EXPECT_EQ(std::memcmp(&atlas.slot(2).glyphs[glyph], &atlas.slot(2).glyphs[kQuestionGlyph], sizeof(PackedGlyph)),
                  0)
            << static_cast<uint32_t>(codePoint);
    }
    // Without a lacking sign the loop would compare nothing and pass.
    EXPECT_GT(lacking, 0) << "the regular face has every sign: pick another";
}

TEST(FontAtlas, MeasuresAdvancesLetterSpacingAndLineHeight)
{
    const FontAtlas& atlas = atlasAtScaleOne();
    const layout::TextConfig config = font(0, 13);
    const FontSlot& slot = atlas.slot(3);
    const float expected = slot.glyphs[glyphIndexOf(U'A', 0)].xAdvance + slot.glyphs[glyphIndexOf(U'b', 0)].xAdvance;
    EXPECT_FLOAT_EQ(atlas.measure("Ab", config).width, expected);
    EXPECT_FLOAT_EQ(atlas.measure("Ab", font(0, 13, 3)).width, expected + 3);
    // An empty text has no width but keeps the height of a line.
    EXPECT_FLOAT_EQ(atlas.measure("", config).width, 0);
    EXPECT_FLOAT_EQ(atlas.measure("", config).height, slot.lineHeight);
    // Widths add up, as the layout relies on.
    const float joined = atlas.measure("Ab cd", font(1, 15, 2)).width;
    // Spacing goes between pieces: five pieces have four gaps, 8 units. The parts hold one gap and
    // two gaps, 6 units, so the gap where they join has to be added.
    EXPECT_FLOAT_EQ(joined, atlas.measure("Ab", font(1, 15, 2)).width + atlas.measure(" cd", font(1, 15, 2)).width + 2);
    for (int index : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 18}) {
        EXPECT_TRUE(atlas.slot(index).baked) << index;
        EXPECT_GT(atlas.slot(index).lineHeight, atlas.slot(index).ascent) << index;
    }
    // Slot numbers leave holes: slot 4 lies between those of font ids 0 and 1 and is not baked.
    EXPECT_FALSE(atlas.slot(4).baked);
}

TEST(FontAtlas, HoldsOnlyTheRowsInUse)
{
    const FontAtlas& atlas = atlasAtScaleOne();
    EXPECT_EQ(atlas.width(), 1280);
    EXPECT_GT(atlas.height(), 0);
    // The atlas was asked for as a square of 1280, so a height below 640 shows that the unused
    // rows were dropped.
    EXPECT_LT(atlas.height(), atlas.width() / 2);
    EXPECT_EQ(atlas.coverage().size(), static_cast<size_t>(atlas.width()) * static_cast<size_t>(atlas.height()));
    for (int index : {0, 9, 12, 18}) {
        for (const PackedGlyph& glyph : atlas.slot(index).glyphs) {
            EXPECT_LE(glyph.x1, atlas.width());
            EXPECT_LE(glyph.y1, atlas.height());
        }
    }
    // A drawn glyph has coverage inside its box.
    const PackedGlyph& m = atlas.slot(12).glyphs[glyphIndexOf(U'M', 2)];
    ASSERT_GT(m.x1, m.x0);
    int covered = 0;
    for (int y = m.y0; y < m.y1; ++y)
        for (int x = m.x0; x < m.x1; ++x) covered += atlas.coverage()[static_cast<size_t>(y * atlas.width() + x)] > 128;
    // More than a quarter of the box must be over half covered, which an empty or misplaced box
    // would not reach.
    EXPECT_GT(covered, (m.x1 - m.x0) * (m.y1 - m.y0) / 4);
}

TEST(FontAtlas, PlacesGlyphsFromTheBoxAndItsAscent)
{
    const FontAtlas& atlas = atlasAtScaleOne();
    std::vector<GlyphQuad> quads;
    const layout::TextConfig config = font(1, 14, 2);
    atlas.forEachGlyph("A V\xFF", config, {100, 50}, [&](const GlyphQuad& quad) { quads.push_back(quad); });
    ASSERT_EQ(quads.size(), 3u); // the space draws nothing; the broken piece draws '?'
    const FontSlot& slot = atlas.slot(9);
    const PackedGlyph& a = slot.glyphs[glyphIndexOf(U'A', 1)];
    EXPECT_EQ(quads[0].source, (layout::Box{float(a.x0), float(a.y0), float(a.x1 - a.x0), float(a.y1 - a.y0)}));
    // Positions are rounded to whole pixels by adding a half and taking the floor. Vertically the
    // given point is the top of the line, so the ascent leads down to the baseline and the glyph's
    // own offset counts from there.
    EXPECT_FLOAT_EQ(quads[0].destination.x, std::floor(100 + a.xOffset + 0.5f));
    EXPECT_FLOAT_EQ(quads[0].destination.y, std::floor(50 + slot.ascent + a.yOffset + 0.5f));
    EXPECT_EQ(quads[0].destination.width, quads[0].source.width);
    const PackedGlyph& q = slot.glyphs[kQuestionGlyph];
    EXPECT_EQ(quads[2].source.x, q.x0);
    EXPECT_LT(quads[0].destination.x, quads[1].destination.x);
}

TEST(FontAtlas, DamagedFacesAndSmallAtlasesFail)
{
    const Faces faces = embeddedFaces();
    std::vector<uint8_t> cut(faces.bold.begin(), faces.bold.begin() + 1000);
    std::vector<uint8_t> noDirectory(faces.bold.begin(), faces.bold.end());
    // Clears the header and the first table records, while the rest of the face and its length
    // stay as they were.
    std::fill(noDirectory.begin(), noDirectory.begin() + 64, 0);
    std::vector<uint8_t> noCharacterMap(faces.regular.begin(), faces.regular.end());
    // Table records are 16 bytes each after a 12-byte header. Renaming the character map's tag
    // hides that table and leaves its data and the other tables in place; the walk stops after 32
    // records or at the end of the data.
    for (size_t at = 12; at + 4 <= 12 + 16 * 32 && at + 4 <= noCharacterMap.size(); at += 16)
        if (std::memcmp(&noCharacterMap[at], "cmap", 4) == 0) std::memcpy(&noCharacterMap[at], "xmap", 4);
    const std::vector<uint8_t> garbage(5000, 0x5A);

    struct Case {
        std::string what;
        Faces faces;
        int side;
        Error error;
    };
    const std::vector<Case> cases = {
        {"a cut bold face", {faces.regular, cut, faces.display}, 1280, Error::FontInit},
        {"a bold face without its table directory", {faces.regular, noDirectory, faces.display}, 1280, Error::FontInit},
        {"a regular face without a character map", {noCharacterMap, faces.bold, faces.display}, 1280, Error::FontInit},
        {"a display face of noise", {faces.regular, faces.bold, garbage}, 1280, Error::FontInit},
        {"an empty display face", {faces.regular, faces.bold, {}}, 1280, Error::FontInit},
        {"a 64-pixel atlas", faces, 64, Error::FontAtlasFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto baked = FontAtlas::bake(c.faces, 1.0f, c.side);
        // Stops here if baking succeeded, since there would be no error to read.
        ASSERT_FALSE(baked.ok());
        EXPECT_EQ(baked.error(), c.error);
    }
}

TEST(FontAtlas, MetricsStayInLogicalUnitsAtEveryScale)
{
    const auto doubled = FontAtlas::bakeFor(embeddedFaces(), 2.0f, 16384);
    ASSERT_TRUE(doubled.ok());
    EXPECT_FLOAT_EQ((*doubled)->scale(), 2.0f);
    EXPECT_EQ((*doubled)->width(), 2560);
    const FontAtlas& single = atlasAtScaleOne();
    const std::string text = "Choose the Harrowdeep folder (with dat and avi) to play.";
    const float one = single.measure(text, font(0, 10)).width;
    const float two = (*doubled)->measure(text, font(0, 10)).width;
    // Glyph advances may differ slightly between the scales, so the width has 3 percent of room,
    // while the line height below must agree.
    EXPECT_NEAR(two, one, one * 0.03f);
    EXPECT_FLOAT_EQ((*doubled)->slot(0).lineHeight, single.slot(0).lineHeight);
}

} // namespace
} // namespace qm::launcher::text
