#include "ui/screens/post_steps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::ui {
namespace {

// The value clamped to 0..255 and rounded half away from zero: the clamped
// value less its whole part is exact, and a half or more rounds up. Not a
// number counts 0. The four-pixel path below rounds the same way.
uint8_t storedChannel(float value)
{
    const float clamped = std::min(value > 0.0f ? value : 0.0f, 255.0f);
    const auto whole = static_cast<int32_t>(clamped);
    return static_cast<uint8_t>(whole + (clamped - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

// A pixel's channels as a step works them: each its formula of the three.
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

#if defined(__SSE2__)
// Four pixels at a time, one 32-bit lane each: the channels taken apart as
// floats, worked with the same operations in the same order as one pixel,
// and put back together with the alpha byte untouched.
struct Lanes {
    __m128 red;
    __m128 green;
    __m128 blue;
    __m128i alpha;
};

Lanes takeApart(const uint8_t* p)
{
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = _mm_set1_epi32(0xFF);
    return {_mm_cvtepi32_ps(_mm_and_si128(pixels, low)),
            _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(pixels, 8), low)),
            _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(pixels, 16), low)),
            _mm_andnot_si128(_mm_set1_epi32(0x00FFFFFF), pixels)};
}

__m128i storedLanes(__m128 value)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(clamped);
    const __m128 fraction = _mm_sub_ps(clamped, _mm_cvtepi32_ps(whole));
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    return _mm_sub_epi32(whole, up); // the mask is -1 where it rounds up
}

void putTogether(uint8_t* p, __m128 red, __m128 green, __m128 blue, __m128i alpha)
{
    __m128i pixels = _mm_or_si128(storedLanes(red), _mm_slli_epi32(storedLanes(green), 8));
    pixels = _mm_or_si128(pixels, _mm_slli_epi32(storedLanes(blue), 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(pixels, alpha));
}

void gradeFour(uint8_t* p, const GradeNumbers& n)
{
    const Lanes in = takeApart(p);
    const __m128 r = _mm_mul_ps(in.red, _mm_set1_ps(n.red));
    const __m128 g = _mm_mul_ps(in.green, _mm_set1_ps(n.green));
    const __m128 b = _mm_mul_ps(in.blue, _mm_set1_ps(n.blue));
    const __m128 lum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.299f), r), _mm_mul_ps(_mm_set1_ps(0.587f), g)),
                                  _mm_mul_ps(_mm_set1_ps(0.114f), b));
    const __m128 k = _mm_set1_ps(n.k);
    putTogether(p, _mm_add_ps(lum, _mm_mul_ps(_mm_sub_ps(r, lum), k)),
                _mm_add_ps(lum, _mm_mul_ps(_mm_sub_ps(g, lum), k)), _mm_add_ps(lum, _mm_mul_ps(_mm_sub_ps(b, lum), k)),
                in.alpha);
}

void scaleFour(uint8_t* p, __m128 factor)
{
    const Lanes in = takeApart(p);
    putTogether(p, _mm_mul_ps(in.red, factor), _mm_mul_ps(in.green, factor), _mm_mul_ps(in.blue, factor), in.alpha);
}
#endif

void grade(PostPicture picture, const rows::PostStep& step)
{
    const GradeNumbers numbers{step.rgb.x, step.rgb.y, step.rgb.z, step.k};
    const size_t pixels = size_t{picture.width} * picture.height;
    uint8_t* rgba = picture.rgba.data();
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= pixels; i += 4) gradeFour(rgba + i * 4, numbers);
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
    for (uint32_t y = 0; y < picture.height; ++y) {
        const float v = 2.0f * (static_cast<float>(y) + 0.5f) / h - 1.0f;
        const float vv = v * v;
        uint8_t* row = &picture.rgba[size_t{y} * picture.width * 4];
        uint32_t x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= picture.width; x += 4) {
            const __m128 uu = _mm_loadu_ps(&squares[x]);
            const __m128 reach = _mm_mul_ps(_mm_mul_ps(_mm_add_ps(uu, _mm_set1_ps(vv)), _mm_set1_ps(k)), _mm_set1_ps(0.5f));
            scaleFour(row + size_t{x} * 4, _mm_sub_ps(_mm_set1_ps(1.0f), reach));
        }
#endif
        for (; x < picture.width; ++x) scalePixel(row + size_t{x} * 4, 1.0f - (squares[x] + vv) * k * 0.5f);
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
