/*
 * Finds where the leading number ends, then converts just that stretch, so trailing text never
 * reaches the conversion. The sign is taken off first because std::from_chars accepts no plus, and
 * is put back at the end.
 */
#include "core/classes/leading_float.h"

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace qm::text {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipDigits(std::string_view text, size_t at)
{
    while (at < text.size() && isDigit(text[at])) ++at;
    return at;
}

} // namespace

float parseLeadingFloat(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

    const size_t start = at;
    size_t end = skipDigits(text, at);
    bool digits = end > start;
    if (end < text.size() && text[end] == '.') {
        const size_t fraction = skipDigits(text, end + 1);
        // One digit on either side of the point is enough: "5." and ".5" are numbers, a lone "."
        // gives 0.
        digits = digits || fraction > end + 1;
        end = fraction;
    }
    if (!digits) return 0.0f;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const size_t exponentEnd = skipDigits(text, exponent);
        // The exponent counts only when it has a digit. For "2e+x" the end stays before the "e"
        // and the result is 2.
        if (exponentEnd > exponent) end = exponentEnd;
    }

    float value = 0.0f;
    const std::from_chars_result parsed = std::from_chars(text.data() + start, text.data() + end, value);
    // Out of range: an overflow is infinite, an underflow 0, as strtof reads them.
    if (parsed.ec == std::errc::result_out_of_range)
        value = std::strtof(std::string(text.substr(start, end - start)).c_str(), nullptr);
    else if (parsed.ec != std::errc())
        return 0.0f;
    return negative ? -value : value;
}

} // namespace qm::text
