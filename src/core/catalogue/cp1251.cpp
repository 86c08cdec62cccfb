/*
 * Turns UTF-8 text into single Windows-1251 bytes with two tables: kHighHalf gives the code point
 * of each upper byte, and kCyrillicBlock is its inverse for U+0400 to U+04FF, worked out at
 * compile time. utf8ToCp1251 skips the leading ASCII, then decodes and maps the rest in one pass,
 * two-byte characters inline and longer ones through decodeAt. Whatever kCyrillicBlock does not
 * answer goes through cp1251Byte. The first invalid sequence ends the pass, and the caller gets
 * the input back.
 */
#include "core/catalogue/cp1251.h"

#include "script/values/arena.h"

#include <algorithm>
#include <array>

namespace qm::core {
namespace {

// The code points of the bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// The bytes of U+0400 to U+04FF, where most of the code page lies: 0 for none.
constexpr std::array<uint8_t, 256> kCyrillicBlock = [] {
    // Slots no byte maps to stay 0, which cannot be mistaken for a result because the stored bytes
    // start at 0x80.
    std::array<uint8_t, 256> bytes{};
    // Index 64 holds U+0410, so bytes[0x10] becomes 0x80 + 64 = 0xC0.
    for (size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] >= 0x400 && kHighHalf[i] < 0x500) bytes[kHighHalf[i] - 0x400] = static_cast<uint8_t>(0x80 + i);
    return bytes;
}();

// The next character at `at`, or none when the bytes there are not valid UTF-8.
struct Step {
    char32_t codePoint;
    size_t length; // 0: invalid
};

// Gives the low six bits of a continuation byte, or 0x100 when the byte is of another kind or past
// the end. 0x100 lies outside the six-bit range, so callers can OR several results and test them
// all with one comparison against 0x3F.
inline uint32_t continuation(std::string_view text, size_t at)
{
    if (at >= text.size()) return 0x100;
    const auto byte = static_cast<unsigned char>(text[at]);
    return (byte & 0xC0) == 0x80 ? byte & 0x3Fu : 0x100;
}

// Needs `at` inside the text, since the lead byte is read unchecked; the bytes after it are
// bounds-checked by continuation.
inline Step decodeAt(std::string_view text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    // 0x80 to 0xBF cannot start a character, and 0xC0 and 0xC1 could only begin overlong forms of
    // ASCII.
    if (lead < 0xC2) return {0, 0};
    if (lead < 0xE0) {
        const uint32_t b1 = continuation(text, at + 1);
        if (b1 > 0x3F) return {0, 0};
        return {static_cast<char32_t>(((lead & 0x1Fu) << 6) | b1), 2};
    }
    if (lead < 0xF0) {
        const uint32_t b1 = continuation(text, at + 1);
        const uint32_t b2 = continuation(text, at + 2);
        if ((b1 | b2) > 0x3F) return {0, 0};
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
        const char32_t cp = ((lead & 0x0Fu) << 12) | (b1 << 6) | b2;
        // The lead byte alone does not rule out overlong forms: E0 80 80 passes the test above but
        // decodes to 0.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
        return {cp, 3};
    }
    if (lead < 0xF5) {
        const uint32_t b1 = continuation(text, at + 1);
        const uint32_t b2 = continuation(text, at + 2);
        const uint32_t b3 = continuation(text, at + 3);
        if ((b1 | b2 | b3) > 0x3F) return {0, 0};
        const char32_t cp = ((lead & 0x07u) << 18) | (b1 << 12) | (b2 << 6) | b3;
        // F4 90 80 80 decodes to 0x110000 and is refused here.
        if (cp < 0x10000 || cp > 0x10FFFF) return {0, 0};
        return {cp, 4};
    }
    return {0, 0};
}

} // namespace

std::optional<uint8_t> cp1251Byte(char32_t codePoint)
{
    if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
    if (codePoint >= 0x400 && codePoint < 0x500) {
        // The table covers the whole block, so a 0 is final and the scan below is not needed.
        const uint8_t byte = kCyrillicBlock[codePoint - 0x400];
        if (byte != 0) return byte;
        return std::nullopt;
    }
    for (size_t i = 0; i < kHighHalf.size(); ++i)
        if (kHighHalf[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

Result<std::string_view> utf8ToCp1251(std::pmr::memory_resource& arena, std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) < 0x80) ++first;
    // The result is then a view of the caller's own text, not of the arena, so it lives only as
    // long as that text.
    if (first == text.size()) return text;

    // One pass decodes and checks; invalid input gives up the (arena) copy.
    QM_TRY_ASSIGN(char* const out, arena::allocateArray<char>(arena, text.size()));
    // A buffer of text.size() bytes is enough: each character takes at least one input byte and
    // writes exactly one.
    std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(first), out);
    size_t written = first;
    const size_t size = text.size();
    for (size_t at = first; at < size;) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out[written++] = static_cast<char>(byte);
            ++at;
            continue;
        }
        // Two-byte characters (all of Cyrillic) take the short road.
        if (byte >= 0xC2 && byte < 0xE0 && at + 1 < size) {
            // A two-byte lead at the very end of the text does not get here; decodeAt refuses it
            // below.
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if ((next & 0xC0) != 0x80) return text;
            // D0 90 gives 0x400 | 0x10 = U+0410, which the table maps to 0xC0.
            const char32_t codePoint = ((byte & 0x1Fu) << 6) | (next & 0x3Fu);
            const uint8_t cyrillic = codePoint >= 0x400 && codePoint < 0x500 ? kCyrillicBlock[codePoint - 0x400] : 0;
            if (cyrillic != 0) {
                out[written++] = static_cast<char>(cyrillic);
            } else {
                // Reached by characters such as U+00A9, found by the scan, and by Cyrillic ones
                // without a byte, which cost a second table lookup and become '?'.
                const std::optional<uint8_t> mapped = cp1251Byte(codePoint);
                out[written++] = mapped ? static_cast<char>(*mapped) : '?';
            }
            at += 2;
            continue;
        }
        const Step step = decodeAt(text, at);
        if (step.length == 0) return text;
        at += step.length;
        const std::optional<uint8_t> mapped = cp1251Byte(step.codePoint);
        out[written++] = mapped ? static_cast<char>(*mapped) : '?';
    }
    // Shorter than the input, as at least one character took several bytes; the unused tail stays
    // in the arena.
    return std::string_view(out, written);
}

} // namespace qm::core
