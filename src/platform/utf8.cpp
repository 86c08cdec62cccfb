/*
 * Decodes UTF-8 one character at a time and cuts text at character boundaries. The lead byte sets
 * how many bytes must follow and the range allowed for the second; a caller steps through text by
 * adding each returned length.
 */
#include "platform/utf8.h"

namespace qm::utf8 {

Decoded decode(std::span<const unsigned char> bytes, size_t at)
{
    if (at >= bytes.size()) return {};
    const unsigned char lead = bytes[at];
    if (lead < 0x80) return {lead, 1, true};

    size_t needed = 0;
    char32_t codePoint = 0;
    // The second byte's range also rules out overlong forms, surrogates and
    // values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        codePoint = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // A stray continuation byte, or a lead no valid sequence uses, is skipped alone.
        return {0, 1, false};
    }

    size_t length = 1;
    for (size_t i = 0; i < needed; ++i) {
        const size_t pos = at + length;
        if (pos >= bytes.size()) return {0, length, false};
        const unsigned char next = bytes[pos];
        // The offending byte is not counted, so the next decode starts at it and can still find a
        // good character there.
        if (next < low || next > high) return {0, length, false};
        low = 0x80;
        high = 0xBF;
        // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
        ++length;
    }
    return {codePoint, length, true};
}

Decoded decode(std::string_view text, size_t at)
{
    return decode(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()), at);
}

std::string_view cutAt(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // text[end] is the first byte dropped; while it continues a character, the cut moves back.
    // Cutting "a€" (four bytes) at 3 returns "a".
    for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end = maxBytes; // no character starts here: bytes
    return text.substr(0, end);
}

} // namespace qm::utf8
