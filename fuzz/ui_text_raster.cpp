// The bitmap-font rasteriser on arbitrary fonts and texts: a head of
// placement values (x, y, maximum width, bottom, buffer size, text length),
// then the text, then "CZC1" bytes. Every line is drawn shadowed and
// wrapped into a small buffer, which nothing may write past.
#include "ui/text/glyph_raster.h"

#include "byte_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader reader{{data, size}};
    const int64_t x = reader.take<int16_t>();
    const int64_t y = reader.take<int16_t>();
    const uint32_t maxWidth = reader.take<uint16_t>();
    const int64_t bottom = reader.take<int16_t>();
    const uint32_t width = reader.take<uint8_t>() % 96;
    const uint32_t height = reader.take<uint8_t>() % 64;
    const size_t textLength = std::min<size_t>(reader.take<uint8_t>(), reader.bytes.size());
    const std::string_view text(reinterpret_cast<const char*>(reader.bytes.data()), textLength);
    const std::span<const uint8_t> fontBytes = reader.bytes.subspan(textLength);
    const auto font = qm::BitmapFont::parse(fontBytes);
    if (!font) return 0;

    // Guard bytes on both sides of the picture catch a write past it.
    constexpr size_t kGuard = 64;
    std::vector<uint8_t> bytes(size_t{width} * height * 4 + 2 * kGuard, 0xA5);
    const qm::ui::PixelView view{std::span<uint8_t>(bytes).subspan(kGuard, size_t{width} * height * 4), width, height};
    const uint32_t measured = qm::ui::textWidth(*font, text);
    qm::ui::drawShadowed(*font, view, x, y, text, {1, 2, 3});
    qm::ui::drawWrapped(view, *font, x, y, text, {4, 5, 6}, maxWidth, bottom);
    for (size_t k = 0; k < kGuard; ++k)
        if (bytes[k] != 0xA5 || bytes[bytes.size() - 1 - k] != 0xA5) std::abort();
    if (text.empty() && measured != 0) std::abort();
    return 0;
}
