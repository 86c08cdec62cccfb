// PC screen fonts (PSF1 and PSF2), the bitmap fonts of the Linux console:
// their glyph bitmaps and the table of which glyph shows which character.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm {

struct PsfCharacter {
    char32_t codePoint = 0;
    uint32_t glyph = 0;
};

struct PsfFont {
    uint32_t width = 0; // pixels
    uint32_t height = 0;
    uint32_t glyphCount = 0;
    uint32_t bytesPerRow = 0;     // a row's bits from bit 7 of its first byte on, left to right
    std::vector<uint8_t> bitmaps; // glyphCount × height × bytesPerRow
    // From the font's table, by code point, each once (the first glyph that
    // lists it). Empty without a table: then code point n is glyph n.
    std::vector<PsfCharacter> characters;

    std::optional<uint32_t> glyphFor(char32_t codePoint) const;
    // Whether pixel (x, y) of the glyph is ink; false outside the glyph.
    bool ink(uint32_t glyph, uint32_t x, uint32_t y) const;
};

// BadMagic when the bytes are neither form, BadHeader for impossible sizes or
// an unknown version, Truncated when the glyphs or the table run past the
// end, BadData for a table that is not UTF-8.
Result<PsfFont> parsePsf(std::span<const uint8_t> bytes);

} // namespace qm
