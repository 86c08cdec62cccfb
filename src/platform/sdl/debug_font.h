// The debug text's font: an 8 × 8 console font compiled in at build time
// (see debug_font.cmake), read once on first use.
#pragma once

#include "platform/psf_font.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qm::platform {

constexpr int kDebugGlyphSize = 8;

// The font file's bytes as the build found them.
std::span<const uint8_t> embeddedDebugFont();

// The compiled-in font; its error when the bytes are not a screen font, or
// UnsupportedFormat when its glyphs are not 8 × 8.
const Result<PsfFont>& debugFont();

// The glyph that shows the character in the debug text: the font's own for
// a character it has, else its '?'. Control characters, and those the font
// lacks, show as '?'; none when the font has no '?' either.
std::optional<uint32_t> debugGlyphFor(const PsfFont& font, char32_t codePoint);

} // namespace qm::platform
