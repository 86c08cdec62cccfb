/*
 * Turns two layouts of glyph metrics into one common form, then into rectangles on texture pages.
 * Glyphs are placed first for the base and then for the variant, and the layout is finished last,
 * because the blank advance depends on the "w" that remains.
 */
#include "loaders/graphics/font_metrics.h"

#include "loaders/store/read_le.h"

namespace qm::fonts {
namespace {

int32_t readI32(const uint8_t* at) { return static_cast<int32_t>(readU32(at)); }

// Inclusive bounds to a size; files may hold anything, so the sum wraps.
int32_t span(int32_t low, int32_t high) { return static_cast<int32_t>(int64_t{high} - low + 1); }

constexpr uint8_t kGlyphW = 119;

} // namespace

Result<GlyphMetrics> parseMetrics(std::span<const uint8_t> bytes)
{
    GlyphMetrics metrics{};
    if (bytes.size() == 4096) {
        for (size_t code = 0; code < 256; ++code) {
            const uint8_t* at = bytes.data() + 16 * code;
            const int32_t width = readI32(at + 8);
            if (width <= 0) continue;
            // This form stores no advance, so the width serves as one too.
            metrics[code] = {readI32(at), readI32(at + 4), width, readI32(at + 12), width, 0, true};
        }
        return metrics;
    }
    if (bytes.size() == 6144) {
        for (size_t code = 0; code < 256; ++code) {
            const uint8_t* at = bytes.data() + 24 * code;
            const int32_t advance = readI32(at + 16);
            // Here the advance decides whether a glyph exists, not its rectangle.
            if (advance <= 0) continue;
            const int32_t left = readI32(at), top = readI32(at + 4);
            metrics[code] = {left, top, span(left, readI32(at + 8)), span(top, readI32(at + 12)), advance,
                             readI32(at + 20), true};
        }
        return metrics;
    }
    return Error::BadMagic;
}

void placeGlyphs(TextureFontLayout& layout, const GlyphMetrics& metrics, uint8_t page)
{
    for (size_t code = 0; code < 256; ++code) {
        const GlyphMetric& m = metrics[code];
        if (!m.present) continue;
        layout.glyphs[code] = {float(m.x), float(m.y), float(m.width), float(m.height), page, true};
    }
}

void finishLayout(TextureFontLayout& layout)
{
    const TextureFontGlyph& w = layout.glyphs[kGlyphW];
    // A "w" 40 wide gives 40 * 0.5 - 6 = 14; without one the default stays.
    if (w.present) layout.blankAdvance = w.width * 0.5f - 6;
}

} // namespace qm::fonts
