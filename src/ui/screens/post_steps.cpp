#include "ui/screens/post_steps.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define QM_POST_WIDE 1
#define QM_POST_AVX2 __attribute__((target("avx2")))
#define QM_POST_AVX512 __attribute__((target("avx2,avx512f")))
#endif

namespace qm::ui {
namespace {

// A stored channel is its value clamped to 0..255 (not a number counts 0),
// rounded half away from zero: the clamped value plus the float just below
// 0.5, cut to its whole part. Plus 0.5 itself would round the float just
// below 0.5 up to 1; with one unit less every float, tried one by one,
// stores what std::round then clamping stores. The lanes below round the
// same way, with the same operations in the same order as one channel, so
// every width stores the same bytes.
constexpr float kJustBelowHalf = 0.49999997f;

uint8_t storedChannel(float value)
{
    const float clamped = std::min(value > 0.0f ? value : 0.0f, 255.0f);
    return static_cast<uint8_t>(static_cast<int32_t>(clamped + kJustBelowHalf));
}

struct GradeNumbers {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float k = 1.0f;
};

void gradePixel(uint8_t* p, const GradeNumbers& n)
{
    const float r = static_cast<float>(p[0]) * n.red;
    const float g = static_cast<float>(p[1]) * n.green;
    const float b = static_cast<float>(p[2]) * n.blue;
    const float lum = 0.299f * r + 0.587f * g + 0.114f * b;
    p[0] = storedChannel(lum + (r - lum) * n.k);
    p[1] = storedChannel(lum + (g - lum) * n.k);
    p[2] = storedChannel(lum + (b - lum) * n.k);
}

void scalePixel(uint8_t* p, float factor)
{
    p[0] = storedChannel(static_cast<float>(p[0]) * factor);
    p[1] = storedChannel(static_cast<float>(p[1]) * factor);
    p[2] = storedChannel(static_cast<float>(p[2]) * factor);
}

// The vignette's factor of a pixel from its column's u² and its row's v².
float vignetteFactor(float uu, float vv, float k) { return 1.0f - (uu + vv) * k * 0.5f; }

std::atomic<uint32_t> laneLimit{16};

#if defined(QM_POST_WIDE)
// The widest lanes this processor has: 16 with AVX-512, 8 with AVX2, else 4.
uint32_t processorLanes()
{
    static const uint32_t widest = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f")) return 16u;
        return __builtin_cpu_supports("avx2") ? 8u : 4u;
    }();
    return widest;
}

// Every width takes a run of pixels apart into three lanes of floats, one
// pixel a lane, works them and puts them back with the alpha byte as it was.

struct Lanes4 {
    __m128 red;
    __m128 green;
    __m128 blue;
    __m128i alpha;
};

Lanes4 takeApart4(const uint8_t* p)
{
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_set1_epi32(0xFF);
    return {_mm_cvtepi32_ps(_mm_and_si128(pixels, low)),
            _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(pixels, 8), low)),
            _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(pixels, 16), low)),
            _mm_andnot_si128(_mm_set1_epi32(0x00FFFFFF), pixels)};
}

__m128i stored4(__m128 value)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    return _mm_cvttps_epi32(_mm_add_ps(clamped, _mm_set1_ps(kJustBelowHalf)));
}

void putTogether4(uint8_t* p, __m128 red, __m128 green, __m128 blue, __m128i alpha)
{
    __m128i pixels = _mm_or_si128(stored4(red), _mm_slli_epi32(stored4(green), 8));
    pixels = _mm_or_si128(pixels, _mm_slli_epi32(stored4(blue), 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(pixels, alpha));
}

size_t gradeRun4(uint8_t* p, size_t count, const GradeNumbers& n)
{
    const __m128 red = _mm_set1_ps(n.red);
    const __m128 green = _mm_set1_ps(n.green);
    const __m128 blue = _mm_set1_ps(n.blue);
    const __m128 k = _mm_set1_ps(n.k);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const Lanes4 in = takeApart4(p + i * 4);
        const __m128 r = _mm_mul_ps(in.red, red);
        const __m128 g = _mm_mul_ps(in.green, green);
        const __m128 b = _mm_mul_ps(in.blue, blue);
        const __m128 lum = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.299f), r), _mm_mul_ps(_mm_set1_ps(0.587f), g)),
            _mm_mul_ps(_mm_set1_ps(0.114f), b));
        putTogether4(p + i * 4, _mm_add_ps(lum, _mm_mul_ps(_mm_sub_ps(r, lum), k)),
                     _mm_add_ps(lum, _mm_mul_ps(_mm_sub_ps(g, lum), k)),
                     _mm_add_ps(lum, _mm_mul_ps(_mm_sub_ps(b, lum), k)), in.alpha);
    }
    return i;
}

void scale4(uint8_t* p, __m128 factor)
{
    const Lanes4 in = takeApart4(p);
    putTogether4(p, _mm_mul_ps(in.red, factor), _mm_mul_ps(in.green, factor), _mm_mul_ps(in.blue, factor),
                 in.alpha);
}

size_t vignetteRun4(uint8_t* row, const float* squares, size_t count, float vv, float k)
{
    size_t x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128 reach =
            _mm_mul_ps(_mm_mul_ps(_mm_add_ps(_mm_loadu_ps(squares + x), _mm_set1_ps(vv)), _mm_set1_ps(k)),
                       _mm_set1_ps(0.5f));
        scale4(row + x * 4, _mm_sub_ps(_mm_set1_ps(1.0f), reach));
    }
    return x;
}

struct Lanes8 {
    __m256 red;
    __m256 green;
    __m256 blue;
    __m256i alpha;
};

QM_POST_AVX2 Lanes8 takeApart8(const uint8_t* p)
{
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i low = _mm256_set1_epi32(0xFF);
    return {_mm256_cvtepi32_ps(_mm256_and_si256(pixels, low)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, 8), low)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixels, 16), low)),
            _mm256_andnot_si256(_mm256_set1_epi32(0x00FFFFFF), pixels)};
}

QM_POST_AVX2 __m256i stored8(__m256 value)
{
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvttps_epi32(_mm256_add_ps(clamped, _mm256_set1_ps(kJustBelowHalf)));
}

QM_POST_AVX2 void putTogether8(uint8_t* p, __m256 red, __m256 green, __m256 blue, __m256i alpha)
{
    __m256i pixels = _mm256_or_si256(stored8(red), _mm256_slli_epi32(stored8(green), 8));
    pixels = _mm256_or_si256(pixels, _mm256_slli_epi32(stored8(blue), 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_or_si256(pixels, alpha));
}

QM_POST_AVX2 size_t gradeRun8(uint8_t* p, size_t count, const GradeNumbers& n)
{
    const __m256 red = _mm256_set1_ps(n.red);
    const __m256 green = _mm256_set1_ps(n.green);
    const __m256 blue = _mm256_set1_ps(n.blue);
    const __m256 k = _mm256_set1_ps(n.k);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const Lanes8 in = takeApart8(p + i * 4);
        const __m256 r = _mm256_mul_ps(in.red, red);
        const __m256 g = _mm256_mul_ps(in.green, green);
        const __m256 b = _mm256_mul_ps(in.blue, blue);
        const __m256 lum = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.299f), r), _mm256_mul_ps(_mm256_set1_ps(0.587f), g)),
            _mm256_mul_ps(_mm256_set1_ps(0.114f), b));
        putTogether8(p + i * 4, _mm256_add_ps(lum, _mm256_mul_ps(_mm256_sub_ps(r, lum), k)),
                     _mm256_add_ps(lum, _mm256_mul_ps(_mm256_sub_ps(g, lum), k)),
                     _mm256_add_ps(lum, _mm256_mul_ps(_mm256_sub_ps(b, lum), k)), in.alpha);
    }
    return i;
}

QM_POST_AVX2 size_t vignetteRun8(uint8_t* row, const float* squares, size_t count, float vv, float k)
{
    size_t x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256 reach = _mm256_mul_ps(
            _mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(squares + x), _mm256_set1_ps(vv)), _mm256_set1_ps(k)),
            _mm256_set1_ps(0.5f));
        const __m256 factor = _mm256_sub_ps(_mm256_set1_ps(1.0f), reach);
        const Lanes8 in = takeApart8(row + x * 4);
        putTogether8(row + x * 4, _mm256_mul_ps(in.red, factor), _mm256_mul_ps(in.green, factor),
                     _mm256_mul_ps(in.blue, factor), in.alpha);
    }
    return x;
}

// g++ 12 takes the placeholder operand of the AVX-512 conversions and shifts
// for a value read before it is set.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

struct Lanes16 {
    __m512 red;
    __m512 green;
    __m512 blue;
    __m512i alpha;
};

QM_POST_AVX512 Lanes16 takeApart16(const uint8_t* p)
{
    const __m512i pixels = _mm512_loadu_si512(p);
    const __m512i low = _mm512_set1_epi32(0xFF);
    return {_mm512_cvtepi32_ps(_mm512_and_si512(pixels, low)),
            _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(pixels, 8), low)),
            _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(pixels, 16), low)),
            _mm512_andnot_si512(_mm512_set1_epi32(0x00FFFFFF), pixels)};
}

QM_POST_AVX512 __m512i stored16(__m512 value)
{
    const __m512 clamped = _mm512_min_ps(_mm512_max_ps(value, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
    return _mm512_cvttps_epi32(_mm512_add_ps(clamped, _mm512_set1_ps(kJustBelowHalf)));
}

QM_POST_AVX512 void putTogether16(uint8_t* p, __m512 red, __m512 green, __m512 blue, __m512i alpha)
{
    __m512i pixels = _mm512_or_si512(stored16(red), _mm512_slli_epi32(stored16(green), 8));
    pixels = _mm512_or_si512(pixels, _mm512_slli_epi32(stored16(blue), 16));
    _mm512_storeu_si512(p, _mm512_or_si512(pixels, alpha));
}

QM_POST_AVX512 size_t gradeRun16(uint8_t* p, size_t count, const GradeNumbers& n)
{
    const __m512 red = _mm512_set1_ps(n.red);
    const __m512 green = _mm512_set1_ps(n.green);
    const __m512 blue = _mm512_set1_ps(n.blue);
    const __m512 k = _mm512_set1_ps(n.k);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const Lanes16 in = takeApart16(p + i * 4);
        const __m512 r = _mm512_mul_ps(in.red, red);
        const __m512 g = _mm512_mul_ps(in.green, green);
        const __m512 b = _mm512_mul_ps(in.blue, blue);
        const __m512 lum = _mm512_add_ps(
            _mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(0.299f), r), _mm512_mul_ps(_mm512_set1_ps(0.587f), g)),
            _mm512_mul_ps(_mm512_set1_ps(0.114f), b));
        putTogether16(p + i * 4, _mm512_add_ps(lum, _mm512_mul_ps(_mm512_sub_ps(r, lum), k)),
                      _mm512_add_ps(lum, _mm512_mul_ps(_mm512_sub_ps(g, lum), k)),
                      _mm512_add_ps(lum, _mm512_mul_ps(_mm512_sub_ps(b, lum), k)), in.alpha);
    }
    return i;
}

QM_POST_AVX512 size_t vignetteRun16(uint8_t* row, const float* squares, size_t count, float vv, float k)
{
    size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m512 reach = _mm512_mul_ps(
            _mm512_mul_ps(_mm512_add_ps(_mm512_loadu_ps(squares + x), _mm512_set1_ps(vv)), _mm512_set1_ps(k)),
            _mm512_set1_ps(0.5f));
        const __m512 factor = _mm512_sub_ps(_mm512_set1_ps(1.0f), reach);
        const Lanes16 in = takeApart16(row + x * 4);
        putTogether16(row + x * 4, _mm512_mul_ps(in.red, factor), _mm512_mul_ps(in.green, factor),
                      _mm512_mul_ps(in.blue, factor), in.alpha);
    }
    return x;
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#else
uint32_t processorLanes() { return 1; }
#endif

uint32_t lanesInUse() { return std::min(processorLanes(), laneLimit.load(std::memory_order_relaxed)); }

void grade(PostPicture picture, const rows::PostStep& step)
{
    const GradeNumbers numbers{step.rgb.x, step.rgb.y, step.rgb.z, step.k};
    const size_t pixels = size_t{picture.width} * picture.height;
    uint8_t* rgba = picture.rgba.data();
    size_t i = 0;
#if defined(QM_POST_WIDE)
    const uint32_t lanes = lanesInUse();
    if (lanes >= 16) i += gradeRun16(rgba, pixels, numbers);
    if (lanes >= 8) i += gradeRun8(rgba + i * 4, pixels - i, numbers);
    if (lanes >= 4) i += gradeRun4(rgba + i * 4, pixels - i, numbers);
#endif
    for (; i < pixels; ++i) gradePixel(rgba + i * 4, numbers);
}

void vignette(PostPicture picture, const rows::PostStep& step)
{
    // u² of every column, worked out once a picture.
    std::vector<float> squares(picture.width);
    const auto w = static_cast<float>(picture.width);
    for (uint32_t x = 0; x < picture.width; ++x) {
        const float u = 2.0f * (static_cast<float>(x) + 0.5f) / w - 1.0f;
        squares[x] = u * u;
    }
    const float k = step.k;
    const auto h = static_cast<float>(picture.height);
#if defined(QM_POST_WIDE)
    const uint32_t lanes = lanesInUse();
#endif
    for (uint32_t y = 0; y < picture.height; ++y) {
        const float v = 2.0f * (static_cast<float>(y) + 0.5f) / h - 1.0f;
        const float vv = v * v;
        uint8_t* row = &picture.rgba[size_t{y} * picture.width * 4];
        size_t x = 0;
#if defined(QM_POST_WIDE)
        if (lanes >= 16) x += vignetteRun16(row, squares.data(), picture.width, vv, k);
        if (lanes >= 8) x += vignetteRun8(row + x * 4, squares.data() + x, picture.width - x, vv, k);
        if (lanes >= 4) x += vignetteRun4(row + x * 4, squares.data() + x, picture.width - x, vv, k);
#endif
        for (; x < picture.width; ++x) scalePixel(row + x * 4, vignetteFactor(squares[x], vv, k));
    }
}

// Parity in 480-row frame lines, so the stripes keep their spacing at any
// scale. Every darkened channel takes the same factor: one table of the 256
// results serves them all.
void scanlines(PostPicture picture, const rows::PostStep& step)
{
    const float factor = 1.0f - step.k;
    std::array<uint8_t, 256> darker{};
    for (size_t c = 0; c < darker.size(); ++c) darker[c] = storedChannel(static_cast<float>(c) * factor);
    for (uint32_t y = 0; y < picture.height; ++y) {
        if ((uint64_t{y} * 480 / picture.height) % 2 == 0) continue;
        uint8_t* row = &picture.rgba[size_t{y} * picture.width * 4];
        for (uint32_t x = 0; x < picture.width; ++x) {
            uint8_t* p = row + size_t{x} * 4;
            p[0] = darker[p[0]];
            p[1] = darker[p[1]];
            p[2] = darker[p[2]];
        }
    }
}

} // namespace

void limitPostLanes(uint32_t widest) { laneLimit.store(widest, std::memory_order_relaxed); }

uint32_t postLanes() { return lanesInUse(); }

void applyPostStep(PostPicture picture, const rows::PostStep& step)
{
    if (picture.width == 0 || picture.height == 0 || picture.rgba.size() < size_t{picture.width} * picture.height * 4)
        return;
    switch (step.program) {
    case rows::PostProgram::Grade: grade(picture, step); return;
    case rows::PostProgram::Vignette: vignette(picture, step); return;
    default: scanlines(picture, step); return;
    }
}

void applyPostSteps(PostPicture picture, std::span<const rows::PostStep> steps)
{
    for (const rows::PostStep& step : steps) applyPostStep(picture, step);
}

} // namespace qm::ui
