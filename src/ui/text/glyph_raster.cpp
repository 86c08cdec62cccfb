#include "ui/text/glyph_raster.h"

#include "loaders/graphics/rgba_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qm::ui {
namespace {

uint32_t glyphPenAdvance(const BitmapGlyph& glyph) { return glyph.width == 0 ? 0 : glyph.width - 1; }

constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// The top bit of each byte of the eight that differs from the background,
// the other bits clear (the bytes as little-endian loads give them).
uint64_t inkBytes(uint64_t bytes, uint8_t background)
{
    const uint64_t differ = bytes ^ (kEveryByte * background);
    return (((differ & kLowSeven) + kLowSeven) | differ) & kHighBits;
}

uint64_t eightBytes(const uint8_t* p)
{
    uint64_t word = 0;
    std::memcpy(&word, p, 8);
    return word;
}

// Writes the pixel at each column an ink mask marks, from `first` on.
void writeInk(uint64_t ink, uint8_t* row, int64_t first, uint32_t pixel)
{
    while (ink != 0) {
        const int64_t column = first + (std::countr_zero(ink) >> 3);
        std::memcpy(row + column * 4, &pixel, 4);
        ink &= ink - 1;
    }
}

// One glyph at (left, top), clipped to the view. The glyph's pixel span may
// be shorter than width × height for a font cut short: rows past it are left.
// The glyph's bytes are read eight at a time where the span holds them (a
// read may run on into the next row; its bytes are masked off), and only
// the ink is written.
void rasteriseGlyph(const BitmapGlyph& glyph, uint8_t background, PixelView view, int64_t left, int64_t top,
                    uint32_t pixel)
{
    const int64_t width = glyph.width;
    const int64_t height = glyph.height;
    const int64_t firstColumn = left < 0 ? -left : 0;
    const int64_t endColumn = std::min<int64_t>(width, static_cast<int64_t>(view.width) - left);
    if (firstColumn >= endColumn) return;
    const int64_t firstRow = top < 0 ? -top : 0;
    const int64_t endRow = std::min<int64_t>(height, static_cast<int64_t>(view.height) - top);
    const size_t available = glyph.pixels.size();
    constexpr bool kWordReads = std::endian::native == std::endian::little;
    for (int64_t row = firstRow; row < endRow; ++row) {
        const size_t rowStart = static_cast<size_t>(row * width);
        if (rowStart + static_cast<size_t>(endColumn) > available) return;
        const uint8_t* source = glyph.pixels.data() + rowStart;
        uint8_t* target = view.pixels.data() + static_cast<size_t>(top + row) * view.width * 4;
        int64_t column = firstColumn;
        if constexpr (kWordReads) {
            for (; column + 8 <= endColumn; column += 8)
                writeInk(inkBytes(eightBytes(source + column), background), target, left + column, pixel);
            if (column < endColumn && rowStart + static_cast<size_t>(column) + 8 <= available) {
                const uint64_t kept = (uint64_t{1} << ((endColumn - column) * 8)) - 1;
                writeInk(inkBytes(eightBytes(source + column), background) & kept, target, left + column, pixel);
                continue;
            }
        }
        for (; column < endColumn; ++column)
            if (source[column] != background) std::memcpy(target + (left + column) * 4, &pixel, 4);
    }
}

uint32_t opaqueTextPixel(TextColour colour) { return rgba::pack(colour[0], colour[1], colour[2], 255); }

bool pixelViewHolds(const PixelView& view)
{
    return view.pixels.size() / 4 >= static_cast<uint64_t>(view.width) * view.height;
}

size_t lastBlankBeforeEnd(std::string_view line)
{
    if (line.size() < 2) return std::string_view::npos;
    return line.find_last_of(' ', line.size() - 2);
}

// The length of the line drawWrapped takes from the text's start: of the
// whole text and its cuts (each at the last blank before the previous cut's
// last byte), the longest no wider than maxWidth, else the shortest. A
// prefix's width only grows with its length, so the widths are summed once
// up to the first byte past maxWidth.
size_t wrappedLineLength(const BitmapFont& font, std::string_view text, uint32_t maxWidth)
{
    uint32_t width = 0;
    size_t fits = 0;
    for (; fits < text.size(); ++fits) {
        const BitmapGlyph& glyph = font.glyphs[static_cast<uint8_t>(text[fits])];
        if (glyph.present) width += glyphPenAdvance(glyph);
        if (width > maxWidth) break;
    }
    size_t length = text.size();
    while (length > fits) {
        const size_t blank = lastBlankBeforeEnd(text.substr(0, length));
        if (blank == std::string_view::npos) break;
        length = blank;
    }
    return length;
}

} // namespace

uint32_t textWidth(const BitmapFont& font, std::string_view text)
{
    uint32_t width = 0;
    for (const char byte : text) {
        const BitmapGlyph& glyph = font.glyphs[static_cast<uint8_t>(byte)];
        if (glyph.present) width += glyphPenAdvance(glyph);
    }
    return width;
}

InkExtent textInk(const BitmapFont& font, int64_t x, int64_t y, std::string_view text)
{
    int64_t pen = x;
    int64_t right = x;
    int64_t bottom = y;
    for (const char byte : text) {
        const BitmapGlyph& glyph = font.glyphs[static_cast<uint8_t>(byte)];
        if (!glyph.present) continue;
        if (glyph.width > 0 && glyph.height > 0) {
            right = std::max<int64_t>(right, pen + glyph.width);
            bottom = std::max<int64_t>(bottom, y + glyph.height);
        }
        pen += glyphPenAdvance(glyph);
    }
    if (right == x || bottom == y) return {x, y, x, y};
    return {x, y, right, bottom};
}

void drawPlain(const BitmapFont& font, PixelView view, int64_t x, int64_t y, std::string_view text,
               TextColour colour)
{
    if (!pixelViewHolds(view)) return;
    const uint32_t pixel = opaqueTextPixel(colour);
    int64_t pen = x;
    for (const char byte : text) {
        const BitmapGlyph& glyph = font.glyphs[static_cast<uint8_t>(byte)];
        if (!glyph.present) continue;
        rasteriseGlyph(glyph, font.backgroundValue, view, pen, y, pixel);
        pen += glyphPenAdvance(glyph);
    }
}

void drawShadowed(const BitmapFont& font, PixelView view, int64_t x, int64_t y, std::string_view text,
                  TextColour colour)
{
    drawPlain(font, view, x + 1, y + 1, text, kTextShadowColour);
    drawPlain(font, view, x, y, text, colour);
}

void drawWrapped(PixelView view, const BitmapFont& font, int64_t x, int64_t y, std::string_view text,
                 TextColour colour, uint32_t maxWidth, int64_t bottom)
{
    while (!text.empty() && y + static_cast<int64_t>(font.lineHeight) <= bottom) {
        const std::string_view line = text.substr(0, wrappedLineLength(font, text, maxWidth));
        drawPlain(font, view, x, y, line, colour);
        text.remove_prefix(line.size());
        const size_t next = text.find_first_not_of(' ');
        text.remove_prefix(next == std::string_view::npos ? text.size() : next);
        y += static_cast<int64_t>(font.lineHeight) + 1;
    }
}

} // namespace qm::ui
