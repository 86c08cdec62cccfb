/*
 * Parses the compiled-in font once and keeps the outcome, a failure included, so a bad font is not
 * parsed again. Characters are then matched to glyphs, with '?' as the fallback.
 */
#include "platform/sdl/debug_font.h"

namespace qm::platform {

namespace {

Result<PsfFont> readDebugFont()
{
    QM_TRY_ASSIGN(PsfFont font, parsePsf(embeddedDebugFont()));
    if (font.width != uint32_t{kDebugGlyphSize} || font.height != uint32_t{kDebugGlyphSize}) return Error::UnsupportedFormat;
    return font;
}

bool isControl(char32_t codePoint)
{
    // The second range is DEL and the C1 controls, 0x7F to 0x9F.
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}

} // namespace

const Result<PsfFont>& debugFont()
{
    static const Result<PsfFont> font = readDebugFont();
    return font;
}

std::optional<uint32_t> debugGlyphFor(const PsfFont& font, char32_t codePoint)
{
    if (!isControl(codePoint))
        if (const auto glyph = font.glyphFor(codePoint)) return glyph;
    return font.glyphFor(U'?');
}

} // namespace qm::platform
