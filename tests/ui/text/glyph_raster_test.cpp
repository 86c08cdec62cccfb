// Bitmap-font lines rasterised on the processor: width, the shadow pass, the
// clipping at every edge and the word wrap with its blank and bottom rules.
#include "ui/text/glyph_raster.h"
#include "ui/text/text_layer.h"

#include "text_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace qm::ui {
namespace {

using textTests::Rgb;
using textTests::SolidFont;

constexpr Rgb kInk{200, 100, 50};
// The shadow colour is not passed to the drawing calls, so this value has to equal the one the
// rasteriser uses itself.
constexpr Rgb kShade{10, 10, 10};
constexpr Rgb kClear{0, 0, 0};

// A picture of four bytes a pixel that begins as zeros, so an alpha of 0 marks a pixel nothing has
// drawn on. The view points into the bytes and is valid only while the buffer lives.
struct Buffer {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;

    // Widening the width first makes the whole product a size_t, so it cannot overflow in 32 bits.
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
        // One character a column makes a failed comparison readable as a picture of the row.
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
    // A glyph adds its width less one, since neighbours share a column: "a b" is 3 + 2 + 5 = 10.
    // The glyph of width 0 adds 0, not −1.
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
    // Two glyphs of width 4 from x 1 cover columns 1 to 7, and their shadow columns 2 to 8 one row
    // lower. In row 1 ink lies over the shadow, so only column 8 shows shade. Row 3 is below the
    // three glyph rows and holds shadow alone.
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
    // Drawn pixels become opaque and the others keep alpha 0.
    EXPECT_EQ(buffer.alpha(1, 0), 255);
    EXPECT_EQ(buffer.alpha(0, 0), 0);
}

// Glyphs of several widths (narrower and wider than eight pixels) with
// scattered ink, the last one cut short, each laid directly after the one
// before, so that reading a row may run on into the next glyph's bytes.
struct PatternedFont {
    // The glyphs' spans point into this vector. Moving the struct keeps them valid, since the
    // vector's storage moves along; a copy's spans would still point at the original's bytes.
    std::vector<uint8_t> bytes;
    BitmapFont font;
};

PatternedFont patternedFont()
{
    constexpr uint8_t kBackground = 5;
    // The last glyph has 11 × 4 − 15 = 29 bytes: two whole rows of 11 and seven bytes of the
    // third.
    const struct {
        char code;
        uint32_t width, height, cut;  // cut: bytes left out at the end
    } glyphs[] = {{'a', 3, 4, 0}, {'b', 8, 5, 0}, {'c', 9, 3, 0}, {'d', 13, 4, 0}, {'e', 17, 5, 0}, {'f', 11, 4, 15}};
    PatternedFont made;
    // A fixed seed gives the same pattern on every run; the unsigned arithmetic wraps by
    // definition.
    uint32_t seed = 7;
    for (const auto& g : glyphs)
        for (uint32_t i = 0; i < g.width * g.height - g.cut; ++i) {
            seed = seed * 1103515245u + 12345u;
            // About a third of the pixels get a varied value. One that happens to equal the
            // background counts as background, for the rasteriser and the reference alike.
            made.bytes.push_back((seed >> 16) % 3 == 0 ? static_cast<uint8_t>(seed >> 24) : kBackground);
        }
    // The spans are taken in a second loop, after the last byte is in place: a push_back may move
    // the storage and would leave earlier spans dangling.
    size_t at = 0;
    for (const auto& g : glyphs) {
        const size_t size = g.width * g.height - g.cut;
        BitmapGlyph& glyph = made.font.glyphs[static_cast<uint8_t>(g.code)];
        // The full size is stored beside the span, so for the cut glyph the two differ.
        glyph = {std::span<const uint8_t>(made.bytes).subspan(at, size), uint64_t{g.width} * g.height, g.width,
                 g.height, true};
        at += size;
    }
    made.font.lineHeight = 5;
    made.font.backgroundValue = kBackground;
    return made;
}

// The glyphs drawn one pixel at a time: the pixels of each row that differ
// from the background, until a row the glyph's bytes do not hold whole.
void drawOneByOne(const BitmapFont& font, Buffer& buffer, int64_t x, int64_t y, std::string_view text, Rgb colour)
{
    for (const char byte : text) {
        // Without the cast, a byte from 128 up could be a negative char and index before the
        // table.
        const BitmapGlyph& glyph = font.glyphs[static_cast<uint8_t>(byte)];
        if (!glyph.present) continue;
        const int64_t width = glyph.width;
        // Columns past the right edge are cut here. Once x is beyond the edge this is zero or less
        // and no row is drawn, but x still moves on.
        const int64_t end = std::min<int64_t>(width, int64_t{buffer.width} - x);
        for (int64_t row = 0; row < glyph.height && end > 0; ++row) {
            // Only the columns up to the right edge have to be there. For the 29-byte glyph, row 2
            // needs 22 + end bytes: it is drawn if at most seven columns fit, and otherwise the
            // glyph stops after row 1.
            if (row * width + end > static_cast<int64_t>(glyph.pixels.size())) break;
            for (int64_t column = 0; column < end; ++column) {
                const int64_t px = x + column, py = y + row;
                // The right edge is already covered by the column count, so only the other three
                // sides are tested here.
                if (px < 0 || py < 0 || py >= buffer.height) continue;
                if (glyph.pixels[static_cast<size_t>(row * width + column)] == font.backgroundValue) continue;
                const size_t i = (static_cast<size_t>(py) * buffer.width + static_cast<size_t>(px)) * 4;
                buffer.bytes[i] = colour[0];
                buffer.bytes[i + 1] = colour[1];
                buffer.bytes[i + 2] = colour[2];
                buffer.bytes[i + 3] = 255;
            }
        }
        // The step matches the one-column overlap, and a glyph of width 0 must not move x back.
        x += width == 0 ? 0 : width - 1;
    }
}

// The rasteriser has to match the slow reference byte for byte, from places left of and above the
// buffer to places past its right and bottom edges.
TEST(GlyphRaster, PatternedGlyphsAsPixelByPixelAtEveryPlace)
{
    const PatternedFont font = patternedFont();
    for (const std::string_view text : {"abcdef", "fedcba", "eee", "f"})
        for (int64_t x = -20; x <= 40; x += 3)
            for (int64_t y = -6; y <= 8; y += 2) {
                Buffer drawn(40, 8);
                Buffer expected(40, 8);
                drawShadowed(font.font, drawn.view(), x, y, text, kInk);
                // The shadow comes first and the ink over it; the other way round, shade would
                // cover ink where the two overlap.
                drawOneByOne(font.font, expected, x + 1, y + 1, text, kShade);
                drawOneByOne(font.font, expected, x, y, text, kInk);
                ASSERT_EQ(drawn.bytes, expected.bytes) << text << " at " << x << ", " << y;
            }
}

// Every pixel a shadowed line writes lies in the boxes its ink gives, the
// boxes overflowing into the last one when there are more lines than room.
TEST(GlyphRaster, InkBoxesHoldEveryDrawnPixel)
{
    const PatternedFont font = patternedFont();
    for (const std::string_view text : {"abcdef", "fedcba", "eee", "f", "", "zz"})
        for (int64_t x = -20; x <= 40; x += 7)
            for (int64_t y = -6; y <= 8; y += 2) {
                Buffer drawn(40, 12);
                LayerInk ink(drawn.width, drawn.height);
                for (int64_t line = 0; line < 12; ++line) {
                    const int64_t lineY = y + line % 3 * 5;
                    const int64_t lineX = x + line / 3 * 9;
                    drawShadowed(font.font, drawn.view(), lineX, lineY, text, kInk);
                    ink.add(textInk(font.font, lineX, lineY, text), true);
                }
                for (uint32_t row = 0; row < drawn.height; ++row)
                    for (uint32_t column = 0; column < drawn.width; ++column) {
                        // Alpha tells drawn pixels from untouched ones, so shadow pixels are held
                        // to the boxes as well as ink.
                        if (drawn.alpha(column, row) == 0) continue;
                        const auto holds = [&](const platform::Rect& box) {
                            // Boxes are half open. The unsigned positions are widened to a signed
                            // type so that the comparison with the box's signed edges is right.
                            return int64_t{column} >= box.x && int64_t{column} < box.x + box.w &&
                                   int64_t{row} >= box.y && int64_t{row} < box.y + box.h;
                        };
                        ASSERT_TRUE(std::ranges::any_of(ink.boxes(), holds))
                            << text << " at " << x << ", " << y << ": " << column << ", " << row;
                    }
                EXPECT_LE(ink.boxes().size(), 8u);
            }
    const InkExtent none = textInk(font.font, 3, 4, "zz");
    // A text without glyphs has an extent of no width.
    EXPECT_EQ(none.x1, none.x0);
}

TEST(GlyphRaster, WrappedText)
{
    const SolidFont font = smallFont();  // line height 3: lines 4 apart
    // The limit is measured with the shared columns taken off: "a a" counts 8 and fits a width of
    // 8 though it inks nine columns, the blank being solid in this font. A line needs its full
    // three rows above the bottom: with 7, the line at 4 just ends in time and the one at 8 is
    // left out. A word without a blank is not broken, whatever its width.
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
        // Row 4 × line is the first row of each line, so the three strings show where the text was
        // broken.
        for (uint32_t line = 0; line < 3; ++line)
            EXPECT_EQ(buffer.row(line * 4, kInk), c.rows[line]) << c.what << ", line " << line;
    }
}

} // namespace
} // namespace qm::ui
