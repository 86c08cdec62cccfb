/*
 * Lower-cases, trims and escapes text byte by byte without a locale.
 */
#include "platform/text.h"

namespace qm::text {

std::string toLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string_view trim(std::string_view s, std::string_view bytes)
{
    const size_t first = s.find_first_not_of(bytes);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(bytes);
    // The result points into s, so it lives no longer than that text. With blanks trimmed, "  ab "
    // has first 2 and last 3, hence length 2.
    return s.substr(first, last - first + 1);
}

void appendEscaped(std::string& out, std::string_view text, bool upperHex)
{
    const char* const digits = upperHex ? "0123456789ABCDEF" : "0123456789abcdef";
    // Unsigned, so that bytes from 0x80 up do not compare as negative and get escaped.
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

} // namespace qm::text
