/*
 * Checks number text strictly and converts it, refusing anything left over. Integers lose their
 * sign in splitSign, then accumulate builds the magnitude against a limit that depends on the sign
 * and width. Floats are copied without underscores into a clean string by parseFloat and
 * takeDigits, and strtof does the arithmetic.
 */
#include "platform/numbers.h"

#include "platform/text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace qm::numbers {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct Signed {
    bool negative = false;
    // A view into the caller's text, valid only as long as that text.
    std::string_view digits;
};

Result<Signed> splitSign(std::string_view text)
{
    Signed out;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        out.negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // With underscores refused at both ends, accumulate can skip the ones it meets: "1__2" reads
    // as 12, "-_5" fails.
    if (text.empty() || text.front() == '_' || text.back() == '_') return Error::InvalidCharacter;
    out.digits = text;
    return out;
}

// Accumulates digits one at a time, as magnitude, failing at the first digit
// that overflows or the first byte that is no digit.
Result<uint64_t> accumulate(std::string_view digits, uint64_t limit)
{
    uint64_t value = 0;
    for (const char c : digits) {
        if (c == '_') continue;
        if (!isDigit(c)) return Error::InvalidCharacter;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests value * 10 + digit against the limit without overflowing. For limit 255 and value
        // 25, digit 5 passes (250 / 10 = 25) and digit 6 fails (249 / 10 = 24). The first test
        // keeps limit - digit from wrapping when the limit is 0.
        if (digit > limit || value > (limit - digit) / 10) return Error::Overflow;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

Result<uint64_t> parseUnsignedBits(std::string_view text, unsigned bits)
{
    QM_TRY_ASSIGN(const Signed split, splitSign(text));
    // Shifting a 64-bit value by 64 is undefined, so the full width has its own case.
    const uint64_t max = bits >= 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
    // A minus sign takes zero digits only: any nonzero digit would go below 0.
    QM_TRY_ASSIGN(const uint64_t magnitude, accumulate(split.digits, split.negative ? 0 : max));
    return magnitude;
}

Result<int64_t> parseSignedBits(std::string_view text, unsigned bits)
{
    QM_TRY_ASSIGN(const Signed split, splitSign(text));
    const uint64_t maxPositive = (uint64_t{1} << (bits - 1)) - 1;
    // The negative side reaches one further: for 8 bits, 127 or 128. The width must be at least 1.
    const uint64_t limit = split.negative ? maxPositive + 1 : maxPositive;
    QM_TRY_ASSIGN(const uint64_t magnitude, accumulate(split.digits, limit));
    if (!split.negative) return static_cast<int64_t>(magnitude);
    // At 64 bits this magnitude is 2^63, which int64_t cannot hold as a positive number to negate.
    if (magnitude == maxPositive + 1) return bits >= 64 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    return -static_cast<int64_t>(magnitude);
}

namespace {

// Checks a run of digits of one base with underscores only between digits;
// copies the digits into `clean`. Returns the number of digits.
size_t takeDigits(std::string_view& rest, bool hex, std::string& clean)
{
    size_t count = 0;
    size_t i = 0;
    while (i < rest.size()) {
        const char c = rest[i];
        const bool digit = hex ? isHexDigit(c) : isDigit(c);
        if (digit) {
            clean.push_back(c);
            ++count;
            ++i;
            continue;
        }
        // An underscore needs a digit on both sides within this run. "1__2", "1_.5" and "1._5" all
        // stop early, and parseFloat refuses the remainder.
        if (c == '_' && count > 0 && i + 1 < rest.size() && (hex ? isHexDigit(rest[i + 1]) : isDigit(rest[i + 1]))) {
            ++i;
            continue;
        }
        break;
    }
    rest.remove_prefix(i);
    return count;
}

} // namespace

Result<float> parseFloat(std::string_view text)
{
    std::string clean;
    std::string_view rest = text;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        clean.push_back(rest[0]);
        rest.remove_prefix(1);
    }
    const bool negative = !clean.empty() && clean[0] == '-';
    if (text::equalsIgnoreCase(rest, "inf") || text::equalsIgnoreCase(rest, "infinity"))
        return negative ? -INFINITY : INFINITY;
    if (text::equalsIgnoreCase(rest, "nan")) return negative ? -NAN : NAN;

    const bool hex = rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
    if (hex) {
        clean += "0x";
        rest.remove_prefix(2);
    }
    size_t mantissaDigits = takeDigits(rest, hex, clean);
    if (!rest.empty() && rest[0] == '.') {
        clean.push_back('.');
        rest.remove_prefix(1);
        mantissaDigits += takeDigits(rest, hex, clean);
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." and a bare "0x" do not.
    if (mantissaDigits == 0) return Error::InvalidCharacter;
    // "e" is itself a hexadecimal digit, so the hexadecimal form marks its exponent with "p"; the
    // exponent's digits are decimal in both.
    const char exponentMark = hex ? 'p' : 'e';
    if (!rest.empty() && text::asciiLower(rest[0]) == exponentMark) {
        clean.push_back(exponentMark);
        rest.remove_prefix(1);
        if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
            clean.push_back(rest[0]);
            rest.remove_prefix(1);
        }
        if (takeDigits(rest, false, clean) == 0) return Error::InvalidCharacter;
    }
    // Past this check the clean string is one whole number, so strtof needs no end pointer. Its
    // range is not checked: "1e99" becomes infinity, not an error.
    if (!rest.empty()) return Error::InvalidCharacter;
    // The program never changes the C locale, so strtof reads "." as the point.
    return std::strtof(clean.c_str(), nullptr);
}

} // namespace qm::numbers
