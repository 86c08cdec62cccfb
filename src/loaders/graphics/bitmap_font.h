// The classic bitmap fonts ("CZC1", extension fnt): 256 glyphs of 8-bit colour
// indexes, parsed in place, and the merge that lays a language variant's
// glyphs over its base font.
#pragma once

#include "platform/result.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qm {

struct BitmapGlyph {
    std::span<const uint8_t> pixels;  // a view into the font file's bytes
    uint64_t pixelCount = 0;          // width × height
    uint32_t width = 0;
    uint32_t height = 0;
    bool present = false;
};

// Each byte's advance in a font, 0 for a glyph the font lacks.
using GlyphWidths = std::array<uint32_t, 256>;

// Points into the bytes it was parsed from: those bytes must outlive it.
struct BitmapFont {
    std::array<BitmapGlyph, 256> glyphs{};
    uint32_t lineHeight = 0;       // the tallest glyph
    uint8_t highestValue = 1;      // the largest pixel value that occurs, at least 1
    uint8_t backgroundValue = 0;   // the most frequent pixel value; the smaller on a tie

    // Truncated for a short file or a glyph past the end, BadMagic without "CZC1".
    static Result<BitmapFont> parse(std::span<const uint8_t> bytes);
};

namespace fonts {

// A new "CZC1" file: every glyph from the variant where it has one, else from
// the base. Variant glyphs have their background value exchanged with the
// base's, so the merged font keeps the base's background. Errors of either
// parse are returned.
Result<std::vector<uint8_t>> mergeVariant(std::span<const uint8_t> base, std::span<const uint8_t> variant);

} // namespace fonts
} // namespace qm
