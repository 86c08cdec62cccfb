// Four pixels at a time: the lane types of the layer's raster loops (the
// compilers' portable vector extension, one IEEE operation per lane, so a
// lane rounds exactly as the one-pixel formula does) and a library-free floor.
// Inside this module only.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A function compiled twice, with AVX2 and for the baseline, the processor
// choosing which at load time: the same operations lane by lane either way
// (this module contracts no multiply-add).
#if defined(__x86_64__) && defined(__linux__)
#define QM_LAYER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QM_LAYER_CLONES
#endif

namespace qm::layer::lanes {

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using UInt4 = uint32_t __attribute__((vector_size(16)));
using Byte4 = uint8_t __attribute__((vector_size(4)));

inline Float4 splat(float value) { return Float4{value, value, value, value}; }

// Bit i set where lane i of a comparison result is true.
inline uint32_t laneBits(Int4 mask)
{
#if defined(__SSE__)
    return static_cast<uint32_t>(__builtin_ia32_movmskps(std::bit_cast<Float4>(mask)));
#else
    return static_cast<uint32_t>((mask[0] & 1) | (mask[1] & 2) | (mask[2] & 4) | (mask[3] & 8));
#endif
}

// The four bytes of a pixel (R, G, B, A in memory), one a lane.
inline Int4 unpackBytes(uint32_t pixel)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(pixel));
    return std::bit_cast<Int4>(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
#else
    return Int4{static_cast<int32_t>(pixel & 0xFFu), static_cast<int32_t>((pixel >> 8) & 0xFFu),
                static_cast<int32_t>((pixel >> 16) & 0xFFu), static_cast<int32_t>(pixel >> 24)};
#endif
}

// The pixel of four lanes that each hold 0 to 255.
inline uint32_t packBytes(Int4 bytes)
{
#if defined(__SSE2__)
    const __m128i words = _mm_packs_epi32(std::bit_cast<__m128i>(bytes), std::bit_cast<__m128i>(bytes));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[3]) << 24;
#endif
}

inline Float4 toFloats(Int4 values) { return __builtin_convertvector(values, Float4); }

// Lanes of `whenTrue` where the mask is set, of `whenFalse` elsewhere.
inline Float4 select(Int4 mask, Float4 whenTrue, Float4 whenFalse)
{
    return std::bit_cast<Float4>((std::bit_cast<Int4>(whenTrue) & mask) | (std::bit_cast<Int4>(whenFalse) & ~mask));
}

inline Int4 select(Int4 mask, Int4 whenTrue, Int4 whenFalse) { return (whenTrue & mask) | (whenFalse & ~mask); }

inline UInt4 select(Int4 mask, UInt4 whenTrue, UInt4 whenFalse)
{
    const UInt4 bits = std::bit_cast<UInt4>(mask);
    return (whenTrue & bits) | (whenFalse & ~bits);
}

// select(b < a, b, a) and select(a < b, b, a): `a` where the lanes are equal
// or either is NaN, as the processor's minimum and maximum give it with the
// operands swapped.
inline Float4 least(Float4 a, Float4 b)
{
#if defined(__SSE__)
    return __builtin_ia32_minps(b, a);
#else
    return select(b < a, b, a);
#endif
}

inline Float4 most(Float4 a, Float4 b)
{
#if defined(__SSE__)
    return __builtin_ia32_maxps(b, a);
#else
    return select(a < b, b, a);
#endif
}

// Each lane at most 1, and 1 where it is NaN.
inline Float4 atMostOne(Float4 value)
{
#if defined(__SSE__)
    return __builtin_ia32_minps(value, splat(1.0f));
#else
    return select(value < splat(1.0f), value, splat(1.0f));
#endif
}

// The correctly rounded square root of each lane, as std::sqrt gives it.
inline Float4 sqrtOf(Float4 value)
{
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(value);
#else
    return Float4{std::sqrt(value[0]), std::sqrt(value[1]), std::sqrt(value[2]), std::sqrt(value[3])};
#endif
}

// How many of the four lanes a bit set holds.
inline uint32_t laneCount(uint32_t bits) { return (0x4332322132212110ull >> (4 * (bits & 0xFu))) & 0xFu; }

// A byte of all ones in memory for each lane bit (lane 0 the first byte).
inline uint32_t laneBytes(uint32_t bits)
{
    static constexpr auto kTable = [] {
        std::array<uint32_t, 16> table{};
        for (uint32_t set = 0; set < 16; ++set)
            for (uint32_t lane = 0; lane < 4; ++lane)
                if (set & (1u << lane))
                    table[set] |= std::endian::native == std::endian::little ? 0xFFu << (8 * lane) : 0xFF000000u >> (8 * lane);
        return table;
    }();
    return kTable[bits & 0xFu];
}

// The first `count` lanes (0 to 4) as bits.
inline uint32_t firstLanes(uint32_t count) { return count >= 4 ? 0xFu : (1u << count) - 1u; }

// std::floor without the library call the baseline instruction set needs:
// the same value for every float, NaN, infinities, −0 and whole numbers past
// 2^23 included (a floor keeps the sign of its argument, hence copysign).
inline float floorOf(float value)
{
    if (!(std::fabs(value) < 8388608.0f)) return value;
    float whole = static_cast<float>(static_cast<int32_t>(value));
    if (whole > value) whole -= 1.0f;
    return std::copysign(whole, value);
}

// floorOf, four lanes at once.
inline Float4 floorOf(Float4 value)
{
    const Int4 magnitude = std::bit_cast<Int4>(value) & 0x7FFFFFFF;
    const Int4 small = std::bit_cast<Float4>(magnitude) < splat(8388608.0f);
    Float4 whole = toFloats(__builtin_convertvector(select(small, value, splat(0.0f)), Int4));
    whole = whole - select(whole > value, splat(1.0f), splat(0.0f));
    const Int4 sign = std::bit_cast<Int4>(value) & static_cast<int32_t>(0x80000000u);
    whole = std::bit_cast<Float4>((std::bit_cast<Int4>(whole) & 0x7FFFFFFF) | sign);
    return select(small, whole, value);
}

} // namespace qm::layer::lanes
