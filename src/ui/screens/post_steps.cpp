#include "ui/screens/post_steps.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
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

// The lane types of N pixels.
template <int N>
struct LaneTypes;

template <>
struct LaneTypes<4> {
    using Floats = float __attribute__((vector_size(16)));
    using Ints = int32_t __attribute__((vector_size(16)));
    using Words = uint32_t __attribute__((vector_size(16)));
};

template <>
struct LaneTypes<8> {
    using Floats = float __attribute__((vector_size(32)));
    using Ints = int32_t __attribute__((vector_size(32)));
    using Words = uint32_t __attribute__((vector_size(32)));
};

template <>
struct LaneTypes<16> {
    using Floats = float __attribute__((vector_size(64)));
    using Ints = int32_t __attribute__((vector_size(64)));
    using Words = uint32_t __attribute__((vector_size(64)));
};

// Lanes clamped to 0..255, not a number counting 0: the processor's
// maximum and minimum, which give their second operand where either is not
// a number (the portable vector extension has neither). Taken by reference:
// the caller is inlined into its width's target before these are.
inline void clampLanes(LaneTypes<4>::Floats& value)
{
    value = _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(255.0f));
}

QM_POST_AVX2 inline void clampLanes(LaneTypes<8>::Floats& value)
{
    value = _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
}

// g++ 12 takes the placeholder operand inside the AVX-512 minimum and
// maximum for a value read before it is set.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
QM_POST_AVX512 inline void clampLanes(LaneTypes<16>::Floats& value)
{
    value = _mm512_min_ps(_mm512_max_ps(value, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// A run of N pixels taken apart into three lanes of floats, one pixel a
// lane, worked and put back with the alpha byte as it was. Written once in
// the compilers' portable vector extension (one IEEE operation per lane) and
// always inlined into a function of each width's target, which makes it the
// width's instructions. No vector passes through a call by value: without
// the target, wide vectors would pass another way.
template <int N>
struct PixelLanes {
    using Floats = typename LaneTypes<N>::Floats;
    using Ints = typename LaneTypes<N>::Ints;
    using Words = typename LaneTypes<N>::Words;

    Floats red;
    Floats green;
    Floats blue;
    Words alpha;

    [[gnu::always_inline]] explicit PixelLanes(const uint8_t* p)
    {
        Words pixels;
        std::memcpy(&pixels, p, sizeof pixels);
        red = __builtin_convertvector(reinterpret_cast<Ints>(pixels & 0xFFu), Floats);
        green = __builtin_convertvector(reinterpret_cast<Ints>((pixels >> 8) & 0xFFu), Floats);
        blue = __builtin_convertvector(reinterpret_cast<Ints>((pixels >> 16) & 0xFFu), Floats);
        alpha = pixels & 0xFF000000u;
    }

    // storedChannel, a lane each, moved up by `shift` bits into `pixels`.
    [[gnu::always_inline]] static void store(const Floats& value, int shift, Words& pixels)
    {
        Floats clamped = value;
        clampLanes(clamped);
        pixels |= reinterpret_cast<Words>(__builtin_convertvector(clamped + kJustBelowHalf, Ints)) << shift;
    }

    [[gnu::always_inline]] void putTogether(uint8_t* p) const
    {
        Words pixels = alpha;
        store(red, 0, pixels);
        store(green, 8, pixels);
        store(blue, 16, pixels);
        std::memcpy(p, &pixels, sizeof pixels);
    }
};

template <int N>
[[gnu::always_inline]] inline size_t gradeRun(uint8_t* p, size_t count, const GradeNumbers& n)
{
    using Lanes = PixelLanes<N>;
    // Read once: the pixels written might be the numbers, as far as the compiler knows.
    const float red = n.red;
    const float green = n.green;
    const float blue = n.blue;
    const float k = n.k;
    size_t i = 0;
    for (; i + N <= count; i += N) {
        Lanes lanes(p + i * 4);
        const typename Lanes::Floats r = lanes.red * red;
        const typename Lanes::Floats g = lanes.green * green;
        const typename Lanes::Floats b = lanes.blue * blue;
        const typename Lanes::Floats lum = 0.299f * r + 0.587f * g + 0.114f * b;
        lanes.red = lum + (r - lum) * k;
        lanes.green = lum + (g - lum) * k;
        lanes.blue = lum + (b - lum) * k;
        lanes.putTogether(p + i * 4);
    }
    return i;
}

template <int N>
[[gnu::always_inline]] inline size_t vignetteRun(uint8_t* row, const float* squares, size_t count, float vv, float k)
{
    using Lanes = PixelLanes<N>;
    size_t x = 0;
    for (; x + N <= count; x += N) {
        typename Lanes::Floats uu;
        std::memcpy(&uu, squares + x, sizeof uu);
        const typename Lanes::Floats factor = 1.0f - (uu + vv) * k * 0.5f;
        Lanes lanes(row + x * 4);
        lanes.red *= factor;
        lanes.green *= factor;
        lanes.blue *= factor;
        lanes.putTogether(row + x * 4);
    }
    return x;
}

size_t gradeRun4(uint8_t* p, size_t count, const GradeNumbers& n) { return gradeRun<4>(p, count, n); }
QM_POST_AVX2 size_t gradeRun8(uint8_t* p, size_t count, const GradeNumbers& n) { return gradeRun<8>(p, count, n); }
QM_POST_AVX512 size_t gradeRun16(uint8_t* p, size_t count, const GradeNumbers& n)
{
    return gradeRun<16>(p, count, n);
}

size_t vignetteRun4(uint8_t* row, const float* squares, size_t count, float vv, float k)
{
    return vignetteRun<4>(row, squares, count, vv, k);
}
QM_POST_AVX2 size_t vignetteRun8(uint8_t* row, const float* squares, size_t count, float vv, float k)
{
    return vignetteRun<8>(row, squares, count, vv, k);
}
QM_POST_AVX512 size_t vignetteRun16(uint8_t* row, const float* squares, size_t count, float vv, float k)
{
    return vignetteRun<16>(row, squares, count, vv, k);
}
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
