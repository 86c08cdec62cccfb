// UTF-8 decoding one character at a time, for text drawn glyph by glyph and
// for fonts whose character tables are written in UTF-8.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace qm::utf8 {

struct Decoded {
    char32_t codePoint = 0; // meaningful only when valid
    size_t length = 0;      // bytes taken: at least 1 while any remain
    bool valid = false;
};

// The character starting at bytes[at]. An invalid sequence takes its longest
// prefix that could have begun a valid one (at least one byte), so each
// broken piece of text counts as one replacement, as browsers do it.
Decoded decode(std::span<const unsigned char> bytes, size_t at);
Decoded decode(std::string_view text, size_t at);

// The longest start of the text of at most `maxBytes` bytes that does not
// end inside a character: a cut never splits a sequence (at most three
// continuation bytes are given back).
std::string_view cutAt(std::string_view text, size_t maxBytes);

} // namespace qm::utf8
