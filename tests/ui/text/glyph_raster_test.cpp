// Bitmap-font lines rasterised on the processor: width, the shadow pass, the
// clipping at every edge and the word wrap with its blank and bottom rules.
#include "ui/text/glyph_raster.h"

#include "text_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::ui {
namespace {

using textTests::Rgb;
using textTests::SolidFont;

constexpr Rgb kInk{200, 100, 50};
constexpr Rgb kShade{10, 10, 10};
constexpr Rgb kClear{0, 0, 0};

struct Buffer {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;

    Buffer(uint32_t w, uint32_t h) : width(w), height(h), bytes(size_t{w} * h * 4, 0) {}
    PixelView view() { return {bytes, width, height}; }
    Rgb at(uint32_t x, uint32_t y) const
    {
        const size_t i = (size_t{y} * width + x) * 4;
        return {bytes[i], bytes[i + 1], bytes[i + 2]};
    }
    uint8_t alpha(uint32_t x, uint32_t y) const { return bytes[(size_t{y} * width + x) * 4 + 3]; }
    // The columns of row y that hold the colour.
    std::string row(uint32_t y, Rgb colour) const
    {
        std::string out;
        for (uint32_t x = 0; x < width; ++x) out += at(x, y) == colour ? '#' : '.';
        return out;
    }
};

// "a" 4 × 3, "b" 6 × 3, blank 3 × 3, "z" of width 0.
SolidFont smallFont() { return SolidFont::make({{'a', {4, 3}}, {'b', {6, 3}}, {' ', {3, 3}}, {'z', {0, 3}}}); }

TEST(GlyphRaster, WidthsOfLines)
{
    const SolidFont font = smallFont();
    const struct {
        std::string_view text;
        uint32_t width;
    } cases[] = {
        {"", 0},        {"a", 3},  {"ab", 8}, {"a b", 10}, {"z", 0},
        {"\x01\x02", 0},  // bytes without glyphs add nothing
    };
    for (const auto& c : cases) EXPECT_EQ(textWidth(font.font, c.text), c.width) << c.text;
}

TEST(GlyphRaster, ShadowedLinesAndTheirEdges)
{
    const SolidFont font = smallFont();
    const struct {
        const char* what;
        int64_t x, y;
        std::string_view text;
        uint32_t row;
        Rgb colour;
        std::string expected;
    } cases[] = {
        {"glyphs overlap by a column", 1, 0, "aa", 0, kInk, ".#######...."},
        {"the shadow is one right and down", 1, 0, "aa", 3, kShade, "..#######..."},
        {"under the glyph row the shadow shows its right column", 1, 0, "aa", 1, kShade, "........#..."},
        {"at x -3 the glyph shows from its fourth column", -3, 0, "b", 0, kInk, "###........."},
        {"and the shadow one column more", -3, 0, "b", 3, kShade, "####........"},
        {"bytes without glyphs draw nothing", 0, 0, "\x01\x02", 0, kInk, "............"},
        {"cut at the right edge", 9, 0, "b", 0, kInk, ".........###"},
        {"above the top the glyph's lower rows show", 0, -2, "a", 0, kInk, "####........"},
    };
    for (const auto& c : cases) {
        Buffer buffer(12, 4);
        drawShadowed(font.font, buffer.view(), c.x, c.y, c.text, kInk);
        EXPECT_EQ(buffer.row(c.row, c.colour), c.expected) << c.what;
    }
    Buffer buffer(12, 4);
    drawShadowed(font.font, buffer.view(), 1, 0, "a", kInk);
    EXPECT_EQ(buffer.alpha(1, 0), 255);
    EXPECT_EQ(buffer.alpha(0, 0), 0);
}

TEST(GlyphRaster, WrappedText)
{
    const SolidFont font = smallFont();  // line height 3: lines 4 apart
    const struct {
        const char* what;
        std::string_view text;
        uint32_t maxWidth;
        int64_t bottom;
        std::vector<std::string> rows;  // rows 0, 4, 8 in ink
    } cases[] = {
        {"fits on one line", "a a", 20, 12, {"#########...", "............", "............"}},
        {"broken at the last blank", "a a a", 8, 12, {"#########...", "####........", "............"}},
        {"a word wider than the width stays whole", "bb", 4, 12, {"###########.", "............", "............"}},
        {"a line whose only blank is its first byte is empty", " bb", 8, 12,
         {"............", "###########.", "............"}},
        {"blanks after a line are dropped", "a   a", 5, 12, {"####........", "####........", "............"}},
        {"no line past the bottom", "a a a", 3, 7, {"####........", "####........", "............"}},
        {"nothing when the first line does not fit", "a", 20, 2, {"............", "............", "............"}},
    };
    for (const auto& c : cases) {
        Buffer buffer(12, 12);
        drawWrapped(buffer.view(), font.font, 0, 0, c.text, kInk, c.maxWidth, c.bottom);
        for (uint32_t line = 0; line < 3; ++line)
            EXPECT_EQ(buffer.row(line * 4, kInk), c.rows[line]) << c.what << ", line " << line;
    }
}

} // namespace
} // namespace qm::ui
