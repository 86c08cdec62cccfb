// The processor side of the classic bitmap fonts: measuring a line, and
// drawing one line with its shadow or a word-wrapped text into RGBA pixels.
// No renderer here: the fuzz target and the benchmarks run it alone.
#pragma once

#include "loaders/graphics/bitmap_font.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm::ui {

using TextColour = std::array<uint8_t, 3>;  // red, green, blue

inline constexpr TextColour kTextShadowColour{10, 10, 10};

// Pixels drawn into: width × height RGBA pixels, rows without a gap. The
// span must hold at least width × height × 4 bytes; drawing touches no byte
// outside it.
struct PixelView {
    std::span<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The width a line takes: each present glyph adds its width less one (a
// zero-width glyph adds nothing); bytes without a glyph add nothing.
uint32_t textWidth(const BitmapFont& font, std::string_view text);

// The pixels [x0, x1) × [y0, y1) that a line drawn plain at (x, y) may write:
// from x to the furthest right edge of a present glyph, down to the tallest
// one's bottom. Empty (x1 == x0) when no glyph has pixels.
struct InkExtent {
    int64_t x0 = 0;
    int64_t y0 = 0;
    int64_t x1 = 0;
    int64_t y1 = 0;
};
InkExtent textInk(const BitmapFont& font, int64_t x, int64_t y, std::string_view text);

// The present glyphs from pen x on, advancing by width less one, every pixel
// other than the font's background value written opaque in the colour.
// Points outside the view are skipped one by one.
void drawPlain(const BitmapFont& font, PixelView view, int64_t x, int64_t y, std::string_view text,
               TextColour colour);

// The line in (10, 10, 10) one pixel right and down, then in the colour at
// (x, y).
void drawShadowed(const BitmapFont& font, PixelView view, int64_t x, int64_t y, std::string_view text,
                  TextColour colour);

// The text broken at blanks into lines no wider than maxWidth (a word wider
// than that stays whole and overflows), drawn plain from (x, y) down, one
// line height and a pixel apart, while a whole line fits above `bottom`.
void drawWrapped(PixelView view, const BitmapFont& font, int64_t x, int64_t y, std::string_view text,
                 TextColour colour, uint32_t maxWidth, int64_t bottom);

} // namespace qm::ui
