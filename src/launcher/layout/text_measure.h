// How the layout learns the size of a text, and the one reading of UTF-8
// bytes that measuring, drawing and cutting share: each code point in turn,
// and each broken piece of an invalid sequence as one '?'.
#pragma once

#include "launcher/layout/element.h"
#include "launcher/layout/geometry.h"
#include "platform/utf8.h"

#include <cstddef>
#include <string_view>

namespace qm::launcher::layout {

// Measures one line of text. Sizes in logical units; width adds
// letterSpacing between code points. Layout relies on widths adding up:
// the width of a + b is width(a) + width(b) + letterSpacing when both have
// code points.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual Dimensions measure(std::string_view text, const TextConfig& config) const = 0;
};

inline constexpr char32_t kBrokenPiece = U'?';

struct TextPiece {
    char32_t codePoint = 0; // kBrokenPiece for a broken piece
    size_t length = 0;      // bytes taken, at least 1
};

// The piece of text starting at byte `at` (< text.size()).
inline TextPiece pieceAt(std::string_view text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    const utf8::Decoded decoded = utf8::decode(text, at);
    return {decoded.valid ? decoded.codePoint : kBrokenPiece, decoded.length};
}

// Calls visit(codePoint) for each piece of the text; returns the count.
template <class Visit>
size_t forEachPiece(std::string_view text, Visit&& visit)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        const TextPiece piece = pieceAt(text, at);
        visit(piece.codePoint);
        at += piece.length;
        ++count;
    }
    return count;
}

} // namespace qm::launcher::layout
