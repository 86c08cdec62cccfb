// Score arithmetic: weights, damage, percentages and hook answers come from
// rule rows and scripts, so every product and sum wraps in 32 bits (two's
// complement) instead of overflowing.
#pragma once

#include <cmath>
#include <cstdint>

namespace qm::ai {

inline int32_t wrap(uint32_t bits) { return static_cast<int32_t>(bits); }
inline int32_t wrapAdd(int32_t a, int32_t b) { return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t wrapNeg(int32_t a) { return wrap(0u - static_cast<uint32_t>(a)); }
// Division truncating toward zero; the one quotient that overflows
// (the smallest value by -1) wraps to itself, and a zero divisor gives 0.
inline int32_t wrapDiv(int32_t a, int32_t b)
{
    if (b == 0) return 0;
    if (b == -1) return wrapNeg(a);
    return a / b;
}

// A distance's whole part as a score term: truncated toward zero; NaN or a
// magnitude past the i32 range gives 0.
inline int32_t wholePart(float value)
{
    if (!(std::fabs(value) < 2147483648.0f)) return 0;
    return static_cast<int32_t>(value);
}

} // namespace qm::ai
