// The number syntax of the command line and the settings file: decimal
// integers with an optional sign and underscores between digits, and 32-bit
// floats (decimal, hexadecimal, inf, nan).
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace qm::numbers {

// Unsigned decimal of at most `bits` bits. "-" is accepted only before zero
// digits; a "-" before a nonzero digit, or a value past the width, is Overflow;
// any other character, an empty text or a lone sign is InvalidCharacter.
Result<uint64_t> parseUnsignedBits(std::string_view text, unsigned bits);

// Signed decimal of `bits` bits (two's complement range).
Result<int64_t> parseSignedBits(std::string_view text, unsigned bits);

template <class T>
Result<T> parseUnsigned(std::string_view text)
{
    static_assert(std::is_unsigned_v<T>);
    auto r = parseUnsignedBits(text, std::numeric_limits<T>::digits);
    if (!r) return r.error();
    return static_cast<T>(*r);
}

template <class T>
Result<T> parseSigned(std::string_view text)
{
    static_assert(std::is_signed_v<T>);
    auto r = parseSignedBits(text, std::numeric_limits<T>::digits + 1);
    if (!r) return r.error();
    return static_cast<T>(*r);
}

// A 32-bit float: optional sign; decimal digits with underscores between them,
// optional fraction and exponent; or "0x" hexadecimal with an optional "p"
// exponent; or inf, infinity, nan. Anything else is InvalidCharacter.
Result<float> parseFloat(std::string_view text);

} // namespace qm::numbers
