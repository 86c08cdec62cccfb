// The screen font reader on arbitrary bytes: a font it accepts holds every
// glyph its header claims, and each character of its table finds a glyph
// that exists.
#include "platform/psf_font.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto font = qm::parsePsf(std::span<const uint8_t>(data, size));
    if (!font) return 0;
    const size_t expected = size_t{font->glyphCount} * font->height * font->bytesPerRow;
    if (font->bitmaps.size() != expected || font->bytesPerRow * 8 < font->width) std::abort();
    for (const qm::PsfCharacter& character : font->characters) {
        const auto glyph = font->glyphFor(character.codePoint);
        if (!glyph || *glyph >= font->glyphCount) std::abort();
        (void)font->ink(*glyph, font->width - 1, font->height - 1);
    }
    (void)font->ink(font->glyphCount, 0, 0);
    return 0;
}
