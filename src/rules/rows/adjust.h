// Values of rule rows that refer to tunables and are worked out when used:
// `Adjust` (a float), `ColorAdjust` (a colour) and `IntSum` (an int), with
// the readers of the first two.
#pragma once

#include "rules/reader/convert.h"
#include "rules/tunables/tunables_lookup.h"

#include <cmath>
#include <span>
#include <string_view>

namespace qm::tunables {

struct Adjust {
    std::string_view name;        // the tunable to read; empty: none
    const Adjust* terms = nullptr;  // added to the result
    uint32_t termCount = 0;
    float fallback = 0;           // used when the tunable is absent or of another kind
    float divisor = 1.0f;
    bool readAsInt = false;
    bool truncate = false;
};

// A tunable read with a default (divisor 1, no terms).
constexpr Adjust tunedAdjust(std::string_view name, float fallback) { return {.name = name, .fallback = fallback}; }

struct ColorAdjust {
    std::string_view name;
    Rgb fallback;
};

// default (or the tunable) / divisor, truncated when asked, plus each term.
float adjustTunedFloat(Lookup& table, const Adjust& value);
// The same; a plain number (no tunable, no terms) is worked out in place,
// since most values of effect rows are written that way.
inline float adjustFloat(Lookup& table, const Adjust& value)
{
    if (!value.name.empty() || value.termCount != 0) return adjustTunedFloat(table, value);
    const float quotient = value.fallback / value.divisor;
    return value.truncate ? std::trunc(quotient) : quotient;
}
// The constant plus or minus each present term's int read, each term counted
// from 0 up; 32-bit wrapping; never below 0.
int32_t adjustInt(Lookup& table, const rows::IntSum& sum);
// The same sum with nothing clamped: each term's read as it is and the total
// may fall below 0 (a hero's extra attack wait).
int32_t adjustIntSigned(Lookup& table, const rows::IntSum& sum);
// The colour read of the name with the default.
Rgb adjustColour(Lookup& table, const ColorAdjust& value);

} // namespace qm::tunables

namespace qm::rows {

// The fields adj, d (required), int, div, trunc and sum of any call; nested
// sums are read to the parser's depth (NotAValue past it). Errors: BadRow
// with its code, OutOfMemory for the sum's items.
Result<tunables::Adjust> readAdjust(const CallExpr& call, ReadContext& context);
// A call with adj and d (an rgb list, required). Else ExpectedRecord.
Result<tunables::ColorAdjust> readColorAdjust(const Expr& value, ReadContext& context);

} // namespace qm::rows
