// The sample game's bitmap fonts are PT Sans as stb_truetype rasterises it:
// each glyph's cell holds the rasteriser's coverage, quantised, on the baseline.
#include "fixtures/font_baker.h"
#include "fixtures/sample_archives.h"
#include "launcher/text/faces.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/font_metrics.h"
#include "loaders/graphics/tex3df.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace {

std::vector<uint8_t> sampleEntry(std::string_view name)
{
    const fixtures::SampleArchives archives = fixtures::sampleArchives();
    for (const fixtures::ArchiveFile& file : archives.at("common/other.dat"))
        if (file.name == name) return file.bytes;
    ADD_FAILURE() << name;
    return {};
}

// The cell the rasteriser gives a code point: its coverage bitmap at the
// style's pixel height, the pen at column 0 on the rounded ascent.
std::vector<uint8_t> rasterisedCell(char32_t codePoint, const fixtures::BakeStyle& style, uint32_t width,
                                    uint32_t height)
{
    const launcher::text::Faces faces = launcher::text::embeddedFaces();
    stbtt_fontinfo info;
    EXPECT_NE(stbtt_InitFont(&info, (style.bold ? faces.bold : faces.regular).data(), 0), 0);
    const float scale = stbtt_ScaleForPixelHeight(&info, style.pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    int w = 0, h = 0, xOff = 0, yOff = 0;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmap(&info, scale, scale, static_cast<int>(codePoint), &w, &h, &xOff, &yOff);
    std::vector<uint8_t> cell(size_t{width} * height, style.background);
    const int top = static_cast<int>(std::lround(static_cast<float>(ascent) * scale)) + yOff;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int row = top + y, column = xOff + x;
            if (row < 0 || column < 0 || row >= static_cast<int>(height) || column >= static_cast<int>(width)) continue;
            const unsigned coverage = bitmap[y * w + x];
            const unsigned level = (coverage * style.ink + 127) / 255;
            cell[static_cast<size_t>(row) * width + static_cast<size_t>(column)] =
                coverage == 0 ? style.background : static_cast<uint8_t>(level == 0 ? 1 : level);
        }
    stbtt_FreeBitmap(bitmap, nullptr);
    return cell;
}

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
                    const size_t texel = (size_t{static_cast<uint32_t>(box.y) + y} * texture.width +
                                          static_cast<uint32_t>(box.x) + x) * 4;
                    ASSERT_EQ(texture.pixels.data()[texel + 3], (cell[size_t{y} * width + x] >> 4) * 17) << x << "," << y;
                    ASSERT_EQ(texture.pixels.data()[texel], 255);
                }
        }
    }
    // Every printable character fits the message and menu textures.
    for (const char* name : {"3d_msg_1.fnt", "3d_menu.fnt"}) {
        const Result<GlyphMetrics> metrics = fonts::parseMetrics(sampleEntry(name));
        ASSERT_TRUE(metrics.ok());
        for (uint8_t code = 0x21; code < 0x7F; ++code) EXPECT_TRUE((*metrics)[code].present) << name << " " << int{code};
    }
}

TEST(BakedFonts, PagesHoldWhatTheTextUses)
{
    const std::vector<uint8_t> baseBytes = sampleEntry("02_dialog_1.fnt");
    const Result<BitmapFont> base = BitmapFont::parse(baseBytes);
    ASSERT_TRUE(base.ok());
    uint32_t height = 0;
    for (int code = 0; code < 256; ++code) {
        const bool printable = code >= 0x20 && code < 0x7F;
        EXPECT_EQ(base->glyphs[code].present, printable) << code;
        if (!printable) continue;
        EXPECT_GT(base->glyphs[code].width, 0u) << code;
        if (height == 0) height = base->glyphs[code].height;
        EXPECT_EQ(base->glyphs[code].height, height) << code;  // one line height: the rows line up
    }
    EXPECT_LT(base->glyphs['i'].width, base->glyphs['W'].width);  // proportional, as PT Sans is

    const std::vector<uint8_t> pageBytes = sampleEntry("03_small_2_pl.fnt");
    const Result<BitmapFont> page = BitmapFont::parse(pageBytes);
    ASSERT_TRUE(page.ok());
    for (const uint8_t letter : {0xA5, 0xB9, 0xA3, 0xB3, 0x8C, 0x9C, 0xAF, 0xBF, 0x61, 0x5A}) // ... a, Z
        EXPECT_TRUE(page->glyphs[letter].present) << int{letter};
    for (uint8_t digit = '0'; digit <= '9'; ++digit) EXPECT_FALSE(page->glyphs[digit].present) << digit;
}

TEST(BakedFonts, SameBytesEveryBake)
{
    EXPECT_EQ(fixtures::czc1File(fixtures::bakeGlyphs(fixtures::asciiCodes(), fixtures::kSampleFonts.dialog)),
              sampleEntry("02_dialog_1.fnt"));
    EXPECT_EQ(fixtures::codePointOfByte(0xB9), U'\u0105');
    EXPECT_EQ(fixtures::codePointOfByte(0x81), U'\0');
    EXPECT_EQ(fixtures::codePointOfByte(0x07), U'\0');
}

} // namespace
} // namespace qm
