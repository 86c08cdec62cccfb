// The number at the start of a text, as classic scene arguments and variable
// files write them ("  12.5abc" is 12.5).
#pragma once

#include <string_view>

namespace qm::text {

// Skips blanks and tabs, then reads an optional sign, digits, an optional
// point with digits and an optional exponent (e or E, optional sign, at least
// one digit) as a 32-bit float; 0 when there is no such number.
float parseLeadingFloat(std::string_view text);

} // namespace qm::text
