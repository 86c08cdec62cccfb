// The font readers on arbitrary bytes: a bitmap font, glyph metrics, and the
// merge of two fonts (u32 length of the first, the first, the second), whose
// result parses and holds every glyph of either.
#include "loaders/graphics/bitmap_font.h"
#include "loaders/graphics/font_metrics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    (void)qm::BitmapFont::parse(bytes);
    if (const auto metrics = qm::fonts::parseMetrics(bytes)) {
        qm::TextureFontLayout layout;
        qm::fonts::placeGlyphs(layout, *metrics, 0);
        qm::fonts::finishLayout(layout);
    }
    if (size < 4) return 0;
    uint32_t firstLength = 0;
    std::memcpy(&firstLength, data, 4);
    const std::span<const uint8_t> rest = bytes.subspan(4);
    const size_t split = std::min<size_t>(firstLength, rest.size());
    const auto base = qm::BitmapFont::parse(rest.first(split));
    const auto variant = qm::BitmapFont::parse(rest.subspan(split));
    const auto merged = qm::fonts::mergeVariant(rest.first(split), rest.subspan(split));
    if (merged.ok() != (base.ok() && variant.ok())) std::abort();
    if (!merged) return 0;
    const auto font = qm::BitmapFont::parse(*merged);
    if (!font) std::abort();
    for (size_t code = 0; code < 256; ++code) {
        const bool expected = base->glyphs[code].present || variant->glyphs[code].present;
        if (font->glyphs[code].present != expected) std::abort();
    }
    return 0;
}
