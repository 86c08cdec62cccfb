// Checked arithmetic for sizes and offsets taken from files, and saturating
// float-to-integer conversion for values taken from data.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace qm::checked {

template <class T>
std::optional<T> add(T a, T b)
{
    T out;
    if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
    return out;
}

template <class T>
std::optional<T> sub(T a, T b)
{
    T out;
    if (__builtin_sub_overflow(a, b, &out)) return std::nullopt;
    return out;
}

template <class T>
std::optional<T> mul(T a, T b)
{
    T out;
    if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
    return out;
}

// Whether [offset, offset + length) lies within a buffer of `size` bytes.
template <class T>
bool fits(T offset, T length, T size)
{
    static_assert(std::is_unsigned_v<T>);
    return offset <= size && length <= size - offset;
}

// Converts toward zero and holds the result within the integer's range;
// NaN gives 0.
template <class Int, class Float>
Int saturatingCast(Float value)
{
    static_assert(std::is_integral_v<Int> && std::is_floating_point_v<Float>);
    if (std::isnan(value)) return 0;
    constexpr long double kLowest = static_cast<long double>(std::numeric_limits<Int>::min());
    constexpr long double kHighest = static_cast<long double>(std::numeric_limits<Int>::max());
    const long double v = std::trunc(static_cast<long double>(value));
    if (v <= kLowest) return std::numeric_limits<Int>::min();
    if (v >= kHighest) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

// Truncation toward zero to 64 bits; out of the i64 range (and NaN) 0.
inline int64_t truncate64(double value)
{
    if (!(std::fabs(value) < 0x1p63)) return 0;
    return static_cast<int64_t>(value);
}

// Truncation toward zero to 64 bits, then the low 32 bits: the classic
// engine's float-to-int. Out of the i64 range (and NaN) the result is 0
// rather than the undefined conversion.
inline int32_t truncateLow32(double value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(truncate64(value))));
}

} // namespace qm::checked
