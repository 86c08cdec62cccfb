// Glyph metrics files of the classic texture fonts (told apart by size alone)
// and the glyph layout of a texture font built from one or two of them; the
// page textures are made by the renderer's side.
#pragma once

#include "platform/result.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm {

struct GlyphMetric {
    int32_t x = 0, y = 0, width = 0, height = 0, advance = 0, extra = 0;
    bool present = false;  // an absent glyph is all zero
};

using GlyphMetrics = std::array<GlyphMetric, 256>;

struct TextureFontGlyph {
    float x = 0, y = 0, width = 0, height = 0;  // the glyph's rectangle on its page
    uint8_t page = 0;                           // 0 the base font's page, 1 the variant's
    bool present = false;
};

// A texture font without its two page textures.
struct TextureFontLayout {
    std::array<TextureFontGlyph, 256> glyphs{};
    float blankAdvance = 14;  // the advance of a character without a glyph
};

namespace fonts {

// 4,096 bytes: x, y, width, height per glyph; 6,144 bytes: left, top, right,
// bottom (inclusive), advance, extra. Any other size is BadMagic.
Result<GlyphMetrics> parseMetrics(std::span<const uint8_t> bytes);

// Every present metric sets its glyph on the page of this pass (0 base, 1
// variant); a later pass replaces the glyphs of an earlier one.
void placeGlyphs(TextureFontLayout& layout, const GlyphMetrics& metrics, uint8_t page);

// After both passes: with a glyph for "w", the blank advance is half its width less 6.
void finishLayout(TextureFontLayout& layout);

} // namespace fonts
} // namespace qm
