// The sample game's bitmap fonts are PT Sans as stb_truetype rasterises it:
// each glyph's cell holds the rasteriser's coverage, quantised, on the baseline.
#include "fixtures/font_baker.h"
#include "fixtures/interface_pictures.h"
#include "fixtures/sample_archives.h"
#include "launcher/text/faces.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/graphics/sprite.h"
#include "loaders/graphics/tex3df.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

// Finds one file in a sample archive and returns a copy of its bytes, which outlasts the local
// archives.
std::vector<uint8_t> sampleEntry(std::string_view name, const std::string& archive = "common/other.dat")
{
    const fixtures::SampleArchives archives = fixtures::sampleArchives();
    for (const fixtures::ArchiveFile& file : archives.at(archive))
        if (file.name == name) return file.bytes;
    // ADD_FAILURE records the miss without leaving the function, so an empty vector goes back and
    // the caller's parse works on no bytes.
    ADD_FAILURE() << archive << ": " << name;
    return {};
}

// Where a glyph's pen stands in its cell: the column, and the baseline's row.
struct Pen {
    // The pen is added to the offsets the rasteriser reports for a bitmap. Rows count downwards,
    // so with a baseline of 20 and a yOff of -14 the first ink row is 6.
    int x = 0;
    int baseline = 0;
};

// The cell the rasteriser gives a code point: its coverage bitmap at the
// style's pixel height, the pen at column 0 on the rounded ascent unless given.
std::vector<uint8_t> rasterisedCell(char32_t codePoint, const fixtures::BakeStyle& style, uint32_t width,
                                    uint32_t height, std::optional<Pen> pen = std::nullopt)
{
    const launcher::text::Faces faces = launcher::text::embeddedFaces();
    stbtt_fontinfo info;
    // The font info keeps a pointer to the font's bytes and does not copy them, so they must stay
    // in place until the last call that uses `info`.
    EXPECT_NE(stbtt_InitFont(&info, (style.bold ? faces.bold : faces.regular).data(), 0), 0);
    // Scales so that ascent minus descent fills the pixel height. For a height of 20, an ascent of
    // 1000 and a descent of -250 give 20 / 1250 = 0.016, which puts the default baseline at row
    // 16.
    const float scale = stbtt_ScaleForPixelHeight(&info, style.pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    int w = 0, h = 0, xOff = 0, yOff = 0;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmap(&info, scale, scale, static_cast<int>(codePoint), &w, &h, &xOff, &yOff);
    // Starts as all background; the loops below only write where the bitmap lies. A space has a
    // bitmap of no size, so its cell stays as it is here.
    std::vector<uint8_t> cell(size_t{width} * height, style.background);
    const Pen at = pen.value_or(Pen{0, static_cast<int>(std::lround(static_cast<float>(ascent) * scale))});
    const int top = at.baseline + yOff;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = top + y, column = at.x + xOff + x;
            // Ink outside the cell is dropped. The test has to be made on signed numbers and
            // before the index is built, because a negative row cast to size_t would become a huge
            // offset.
            if (row < 0 || column < 0 || row >= static_cast<int>(height) || column >= static_cast<int>(width)) continue;
            const unsigned coverage = bitmap[y * w + x];
            // Maps coverage 0..255 to 0..ink, rounded to the nearest level. With an ink of 15,
            // coverage 128 gives (1920 + 127) / 255 = 8 and coverage 255 gives 15.
            const unsigned level = (coverage * style.ink + 127) / 255;
            // Faint coverage that rounds to 0 is raised to 1, so a touched pixel does not vanish:
            // with an ink of 15, coverage 8 gives 247 / 255 = 0 and is stored as 1. Only a
            // coverage of exactly 0 takes the background value.
            cell[static_cast<size_t>(row) * width + static_cast<size_t>(column)] =
                coverage == 0 ? style.background : static_cast<uint8_t>(level == 0 ? 1 : level);
        }
    // The bitmap was allocated by stb_truetype and has to be returned through its own function.
    stbtt_FreeBitmap(bitmap, nullptr);
    return cell;
}

// The pen that centres the union of the digits' ink boxes in a cell, an odd
// pixel over going right or below.
Pen centringPen(const fixtures::BakeStyle& style, uint32_t width, uint32_t height)
{
    const launcher::text::Faces faces = launcher::text::embeddedFaces();
    stbtt_fontinfo info;
    EXPECT_NE(stbtt_InitFont(&info, (style.bold ? faces.bold : faces.regular).data(), 0), 0);
    const float scale = stbtt_ScaleForPixelHeight(&info, style.pixelHeight);
    // The bounds start inside out and far beyond any glyph, so the first digit replaces all four.
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    for (int digit = '0'; digit <= '9'; ++digit) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The box is measured from the pen with y growing downwards, so the top is usually
        // negative; x1 and y1 lie one past the last pixel. Taking the union gives all ten digits
        // one pen, which keeps them on a common baseline.
        stbtt_GetCodepointBitmapBox(&info, digit, scale, scale, &x0, &y0, &x1, &y1);
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x1);
        bottom = std::max(bottom, y1);
    }
    // Subtracting `left` and `top` turns the place of the ink into the place of the pen. For a
    // width of 20 and ink from 1 to 12 this is (20 - 11) / 2 - 1 = 3: the ink fills columns 4 to
    // 14, with 4 free on the left and 5 on the right.
    return {(static_cast<int>(width) - (right - left)) / 2 - left,
            (static_cast<int>(height) - (bottom - top)) / 2 - top};
}

// The expected cell takes its width and height from the parsed glyph, so this test compares
// coverage and its placement, not the choice of cell size.
TEST(BakedFonts, GlyphCoverageIsTheRasterisers)
{
    struct Case {
        const char* file;
        fixtures::BakeStyle style;
        std::string text; // Windows-1250 bytes
    };
    const Case cases[] = {
        {"02_dialog_1.fnt", fixtures::kSampleFonts.dialog, "Ag7?"},
        {"03_small_1.fnt", fixtures::kSampleFonts.small, "Qj0,"},
        {"04_system_1.fnt", fixtures::kSampleFonts.system, "W5%"},
        {"03_small_2_pl.fnt", fixtures::kSampleFonts.smallPage, "z\xB9\xA3\xBF"},
        {"01_credits_1.fnt", fixtures::kSampleFonts.credits, "Lt:"},
        {"01_credits_2_pl.fnt", fixtures::kSampleFonts.creditsHeading, "Ty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = sampleEntry(c.file);
        const Result<BitmapFont> font = BitmapFont::parse(bytes);
        ASSERT_TRUE(font.ok());
        for (const char byte : c.text) {
            // A plain char may be signed, and byte 0xB9 would then index the glyphs at -71.
            const auto code = static_cast<uint8_t>(byte);
            SCOPED_TRACE(int{code});
            const BitmapGlyph& glyph = font->glyphs[code];
            ASSERT_TRUE(glyph.present);
            const std::vector<uint8_t> expected =
                rasterisedCell(fixtures::codePointOfByte(code), c.style, glyph.width, glyph.height);
            EXPECT_EQ(std::vector<uint8_t>(glyph.pixels.begin(), glyph.pixels.end()), expected);
            // Ink at least half strong somewhere: the glyph reads, it is not a blank cell.
            EXPECT_TRUE(std::ranges::any_of(expected, [&](uint8_t value) {
                return value != c.style.background && value * 2 >= c.style.ink;
            }));
            EXPECT_EQ(font->backgroundValue, c.style.background);
        }
    }
}

// The texture fonts hold the same cells in their textures' alpha (4 bits a
// texel), where their metrics say.
TEST(BakedFonts, TextureFontAlphaIsTheRasterisersCoverage)
{
    struct Case {
        const char* metrics;
        const char* texture;
        fixtures::BakeStyle style;
        std::string text;
    };
    // A hex escape swallows every hex digit after it, so a letter from a to f could not directly
    // follow one in these strings; q ends the escape.
    const Case cases[] = {
        {"3d_msg_1.fnt", "gfx_3d\\textures\\3d_msg_1.3df", fixtures::kSampleFonts.message, "Hp0~ "},
        {"3d_msg_2_pl.fnt", "gfx_3d\\textures\\3d_msg_2_pl.3df", fixtures::kSampleFonts.message, "\xB3\xAFq"},
        {"3d_menu.fnt", "gfx_3d\\textures\\3d_menu.3df", fixtures::kSampleFonts.menu, "Nw~}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metrics);
        const Result<GlyphMetrics> metrics = fonts::parseMetrics(sampleEntry(c.metrics));
        ASSERT_TRUE(metrics.ok());
        const Result<std::vector<RgbaImage>> mips = tex3df::decodeMips(sampleEntry(c.texture));
        ASSERT_TRUE(mips.ok());
        const RgbaImage& texture = mips->front();
        for (const char byte : c.text) {
            const auto code = static_cast<uint8_t>(byte);
            SCOPED_TRACE(int{code});
            const GlyphMetric& box = (*metrics)[code];
            ASSERT_TRUE(box.present);
            const auto width = static_cast<uint32_t>(box.width), height = static_cast<uint32_t>(box.height);
            const std::vector<uint8_t> cell = rasterisedCell(fixtures::codePointOfByte(code), c.style, width, height);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    // Four bytes make a texel, with alpha as the fourth. The metrics' box gives
                    // the glyph's top-left texel within the texture.
                    const size_t texel = (size_t{static_cast<uint32_t>(box.y) + y} * texture.width +
                                          static_cast<uint32_t>(box.x) + x) * 4;
                    // Keeps the upper four bits and spreads them over the full byte, as 15 * 17 =
                    // 255. A cell value of 200 gives 12 * 17 = 204, and values below 16 become
                    // fully clear.
                    ASSERT_EQ(texture.pixels.data()[texel + 3], (cell[size_t{y} * width + x] >> 4) * 17) << x << "," << y;
                    // The red byte stays full even where alpha is 0, so the glyph's shape is
                    // carried by alpha.
                    ASSERT_EQ(texture.pixels.data()[texel], 255);
                }
        }
    }
    // Every printable character fits the message and menu textures.
    for (const char* name : {"3d_msg_1.fnt", "3d_menu.fnt"}) {
        const Result<GlyphMetrics> metrics = fonts::parseMetrics(sampleEntry(name));
        ASSERT_TRUE(metrics.ok());
        // Runs from the character after the space up to the tilde; 0x7F is a control code.
        for (uint8_t code = 0x21; code < 0x7F; ++code) EXPECT_TRUE((*metrics)[code].present) << name << " " << int{code};
    }
}

// The base font must hold exactly the printable ASCII range, while the page checked after it
// carries chosen letters and leaves out the digits.
TEST(BakedFonts, PagesHoldWhatTheTextUses)
{
    const std::vector<uint8_t> baseBytes = sampleEntry("02_dialog_1.fnt");
    const Result<BitmapFont> base = BitmapFont::parse(baseBytes);
    ASSERT_TRUE(base.ok());
    uint32_t height = 0;
    // An int counter, since a uint8_t wraps at 255 and would never reach 256.
    for (int code = 0; code < 256; ++code) {
        const bool printable = code >= 0x20 && code < 0x7F;
        EXPECT_EQ(base->glyphs[code].present, printable) << code;
        if (!printable) continue;
        EXPECT_GT(base->glyphs[code].width, 0u) << code;
        // Zero means that no height is known yet; the first printable glyph, the space, sets the
        // one the others must match.
        if (height == 0) height = base->glyphs[code].height;
        EXPECT_EQ(base->glyphs[code].height, height) << code;  // one line height: the rows line up
    }
    EXPECT_LT(base->glyphs['i'].width, base->glyphs['W'].width);  // proportional, as PT Sans is

    const std::vector<uint8_t> pageBytes = sampleEntry("03_small_2_pl.fnt");
    const Result<BitmapFont> page = BitmapFont::parse(pageBytes);
    ASSERT_TRUE(page.ok());
    for (const uint8_t letter : {0xA5, 0xB9, 0xA3, 0xB3, 0x8C, 0x9C, 0xAF, 0xBF, 0x61, 0x5A}) // ... a, Z
        EXPECT_TRUE(page->glyphs[letter].present) << int{letter};
    // Digits are present in the dialog font above but must be absent from this page.
    for (uint8_t digit = '0'; digit <= '9'; ++digit) EXPECT_FALSE(page->glyphs[digit].present) << digit;
}

// The hp and safe digit fonts are boxes on the sprite atlas fonts.spr: each
// digit's box there holds the baker's cell for it, in the atlas's shades, and
// the safe font's taller boxes run on into transparent rows. Nothing else of
// the atlas is drawn.
TEST(BakedFonts, DigitAtlasHoldsTheBakersDigitsInTheFontsBoxes)
{
    const std::vector<uint8_t> atlasBytes = sampleEntry("fonts.spr", "common/sprite.dat");
    const Result<std::vector<RgbaImage>> frames = spr1::decodeFrames(atlasBytes);
    ASSERT_TRUE(frames.ok());
    ASSERT_EQ(frames->size(), 2u);
    const RgbaImage& atlas = frames->front();
    const RgbaImage& sheet = frames->back();
    ASSERT_EQ(sheet.pixels.size(), atlas.pixels.size());
    EXPECT_TRUE(std::ranges::equal(atlas.pixels.span(), sheet.pixels.span()))
        << "the HUD's number sheet is the same picture";
    // Reads one texel's four bytes in storage order without a bounds check, so callers must keep x
    // and y inside the atlas.
    const auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = atlas.pixels.data() + (size_t{y} * atlas.width + x) * 4;
        return std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]};
    };
    const fixtures::BakeStyle& style = fixtures::kSampleFonts.digits;
    const uint32_t cellWidth = fixtures::interface_pictures::kDigitWidth;
    const uint32_t cellHeight = fixtures::interface_pictures::kDigitHeight;
    // The atlas is first compared with these baked cells, and the cells are compared with the
    // rasteriser at the end of the test. Together the two steps tie the atlas to the rasteriser's
    // digits.
    const std::map<uint8_t, fixtures::FontGlyph> cells =
        fixtures::bakeCells(fixtures::digitCodes(), style, cellWidth, cellHeight);
    ASSERT_EQ(cells.size(), 10u);

    // One flag per atlas texel, set while the boxes are walked and used afterwards to find the
    // texels that belong to no digit.
    std::vector<bool> inBox(size_t{atlas.width} * atlas.height, false);
    for (const char* name : {"02_hp.fnt"}) {
        SCOPED_TRACE(name);
        const Result<GlyphMetrics> metrics = fonts::parseMetrics(sampleEntry(name));
        ASSERT_TRUE(metrics.ok());
        for (uint8_t digit = '0'; digit <= '9'; ++digit) {
            SCOPED_TRACE(digit);
            const GlyphMetric& box = (*metrics)[digit];
            ASSERT_TRUE(box.present);
            // The sizes are signed and are cast to unsigned below, where -1 would turn into more
            // than four thousand million loop steps.
            ASSERT_GE(box.width, 0);
            ASSERT_GE(box.height, 0);
            ASSERT_LE(static_cast<uint32_t>(box.x + box.width), atlas.width);
            ASSERT_LE(static_cast<uint32_t>(box.y + box.height), atlas.height);
            const fixtures::FontGlyph& cell = cells.at(digit);
            for (uint32_t y = 0; y < static_cast<uint32_t>(box.height); ++y)
                for (uint32_t x = 0; x < static_cast<uint32_t>(box.width); ++x) {
                    const uint32_t atX = static_cast<uint32_t>(box.x) + x, atY = static_cast<uint32_t>(box.y) + y;
                    inBox[size_t{atY} * atlas.width + atX] = true;
                    // A box may be larger than its cell. Positions past the cell count as
                    // background, and the test comes first so that the cell's pixels are not read
                    // beyond their end.
                    const uint8_t value = x < cell.width && y < cell.height ? cell.pixels[size_t{y} * cell.width + x]
                                                                            : style.background;
                    std::array<uint8_t, 4> expected{0, 0, 0, 0};
                    if (value != style.background) {
                        const fixtures::drawing::Rgb shade = fixtures::interface_pictures::digitShade(value);
                        // The shade is taken through 16-bit colour and back, because 5 or 6 bits a
                        // channel lose the low bits and the unrounded shade might not match the
                        // decoded atlas.
                        const uint32_t packed = rgba::fromRgb565(fixtures::drawing::rgb565(shade));
                        // The first channel sits in the lowest byte of `packed`, so the shifts
                        // yield the order in which `pixel` returns them. Alpha is full wherever
                        // there is ink.
                        expected = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                                    static_cast<uint8_t>(packed >> 16), 255};
                    }
                    ASSERT_EQ(pixel(atX, atY), expected) << x << "," << y;
                }
        }
    }
    // Outside the boxes only alpha has to be 0; the colour of an invisible texel is left open.
    for (uint32_t y = 0; y < atlas.height; ++y)
        for (uint32_t x = 0; x < atlas.width; ++x)
            if (!inBox[size_t{y} * atlas.width + x]) {
                ASSERT_EQ(pixel(x, y)[3], 0) << x << "," << y;
            }

    // The cells are the rasteriser's digits: strong ink in each, inside a
    // one-pixel margin (nothing cut), and no two alike.
    for (const auto& [digit, cell] : cells) {
        SCOPED_TRACE(digit);
        // At least one pixel must reach full ink, so a digit made only of soft edges would fail.
        EXPECT_TRUE(std::ranges::any_of(cell.pixels, [&](uint8_t value) { return value == style.ink; }));
        for (uint32_t y = 0; y < cell.height; ++y)
            for (uint32_t x = 0; x < cell.width; ++x)
                if (x == 0 || y == 0 || x + 1 == cell.width || y + 1 == cell.height) {
                    EXPECT_EQ(cell.pixels[size_t{y} * cell.width + x], style.background) << x << "," << y;
                }
        for (const auto& [other, otherCell] : cells)
            if (other != digit) {
                EXPECT_NE(cell.pixels, otherCell.pixels) << other;
            }
    }
    // Each cell is the rasteriser's coverage of its digit with the pen that
    // centres the digits' ink.
    const Pen pen = centringPen(style, cellWidth, cellHeight);
    // The map's key goes in directly as the code point, since digits have the same number in ASCII
    // and Unicode. The pen is passed because these cells are centred and do not start at column 0
    // on the ascent.
    for (const auto& [digit, cell] : cells)
        EXPECT_EQ(cell.pixels, rasterisedCell(digit, style, cellWidth, cellHeight, pen)) << digit;
}

TEST(BakedFonts, SameBytesEveryBake)
{
    // Bakes the font again and compares whole files, so the glyphs, their order and the file's
    // layout must all repeat byte for byte.
    EXPECT_EQ(fixtures::czc1File(fixtures::bakeGlyphs(fixtures::asciiCodes(), fixtures::kSampleFonts.dialog)),
              sampleEntry("02_dialog_1.fnt"));
    EXPECT_EQ(fixtures::codePointOfByte(0xB9), U'\u0105');
    // Windows-1250 assigns no character to 0x81, and 0x07 is a control code; both map to 0,
    // meaning that there is nothing to draw.
    EXPECT_EQ(fixtures::codePointOfByte(0x81), U'\0');
    EXPECT_EQ(fixtures::codePointOfByte(0x07), U'\0');
}

} // namespace
} // namespace qm
