// The post chain's steps on small pictures: a neutral grade, a grey one by
// the luminance weights, the vignette's corners and centre, scanlines in
// 480-row frame lines, rounding between steps, and every step's bytes
// against its formula rounded with std::round.
#include "ui/screens/post_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qm::ui {
namespace {

std::vector<uint8_t> picture(uint32_t width, uint32_t height, std::array<uint8_t, 4> colour)
{
    std::vector<uint8_t> rgba;
    for (uint32_t i = 0; i < width * height; ++i) rgba.insert(rgba.end(), colour.begin(), colour.end());
    return rgba;
}

rows::PostStep step(rows::PostProgram program, float k, rows::Vec3 rgb = {1.0f, 1.0f, 1.0f})
{
    return {program, k, rgb};
}

std::array<uint8_t, 4> at(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y)
{
    const size_t i = (size_t{y} * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST(PostSteps, ANeutralGradeKeepsThePictureAndStrengthZeroGreysIt)
{
    std::vector<uint8_t> rgba = picture(4, 4, {200, 100, 50, 77});
    rgba[0] = 13;
    const std::vector<uint8_t> before = rgba;
    applyPostStep({rgba, 4, 4}, step(rows::PostProgram::Grade, 1.0f));
    EXPECT_EQ(rgba, before);
    applyPostStep({rgba, 4, 4}, step(rows::PostProgram::Grade, 0.0f));
    // 0.299 × 200 + 0.587 × 100 + 0.114 × 50 = 124.2
    EXPECT_EQ(at(rgba, 4, 1, 1), (std::array<uint8_t, 4>{124, 124, 124, 77}));
}

TEST(PostSteps, TheVignetteDarkensTheCornersAndSparesTheMiddle)
{
    std::vector<uint8_t> rgba = picture(4, 4, {200, 200, 200, 255});
    applyPostStep({rgba, 4, 4}, step(rows::PostProgram::Vignette, 1.0f));
    // Corner pixel centre: u = v = -0.75: 1 - 1.125 / 2 = 0.4375 → 87.5 → 88.
    EXPECT_EQ(at(rgba, 4, 0, 0), (std::array<uint8_t, 4>{88, 88, 88, 255}));
    EXPECT_EQ(at(rgba, 4, 3, 3), (std::array<uint8_t, 4>{88, 88, 88, 255}));
    // Next to the middle: u = v = 0.25: 1 - 0.0625 → 187.5 → 188.
    EXPECT_EQ(at(rgba, 4, 2, 2), (std::array<uint8_t, 4>{188, 188, 188, 255}));
}

TEST(PostSteps, ScanlinesDarkenOddFrameLines)
{
    std::vector<uint8_t> rgba = picture(4, 960, {100, 100, 100, 255});
    applyPostStep({rgba, 4, 960}, step(rows::PostProgram::Scanlines, 0.5f));
    for (uint32_t y = 0; y < 8; ++y) {
        const uint8_t want = (y % 4 == 2 || y % 4 == 3) ? 50 : 100;
        EXPECT_EQ(at(rgba, 4, 1, y)[0], want) << y;
    }
    std::vector<uint8_t> small = picture(4, 4, {100, 100, 100, 255});
    applyPostStep({small, 4, 4}, step(static_cast<rows::PostProgram>(9), 0.5f));
    // 4 rows stand for 480: row y is frame line 120·y, all even.
    EXPECT_EQ(at(small, 4, 0, 1)[0], 100);
}

TEST(PostSteps, EachStepWorksOnTheBytesThePreviousStored)
{
    std::vector<uint8_t> rgba = picture(4, 4, {3, 3, 3, 255});
    const rows::PostStep half = step(rows::PostProgram::Grade, 1.0f, {0.5f, 0.5f, 0.5f});
    const rows::PostStep twice[] = {half, half};
    applyPostSteps({rgba, 4, 4}, twice);
    // 3 × 0.5 = 1.5 → 2, then 1.
    EXPECT_EQ(at(rgba, 4, 0, 0)[0], 1);
    std::vector<uint8_t> same = picture(4, 4, {9, 8, 7, 6});
    const std::vector<uint8_t> before = same;
    applyPostSteps({same, 4, 4}, {});
    EXPECT_EQ(same, before);
}

// The formula of each step as written, one channel at a time.
uint8_t roundedChannel(float value) { return static_cast<uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f)); }

void formulaStep(std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, const rows::PostStep& s)
{
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t{y} * width + x) * 4];
            if (s.program == rows::PostProgram::Grade) {
                const float r = static_cast<float>(p[0]) * s.rgb.x;
                const float g = static_cast<float>(p[1]) * s.rgb.y;
                const float b = static_cast<float>(p[2]) * s.rgb.z;
                const float lum = 0.299f * r + 0.587f * g + 0.114f * b;
                p[0] = roundedChannel(lum + (r - lum) * s.k);
                p[1] = roundedChannel(lum + (g - lum) * s.k);
                p[2] = roundedChannel(lum + (b - lum) * s.k);
                continue;
            }
            float factor = 1.0f;
            if (s.program == rows::PostProgram::Vignette) {
                const float u = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 1.0f;
                const float v = 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 1.0f;
                factor = 1.0f - (u * u + v * v) * s.k * 0.5f;
            } else if ((uint64_t{y} * 480 / height) % 2 == 1) {
                factor = 1.0f - s.k;
            }
            for (int c = 0; c < 3; ++c) p[c] = roundedChannel(static_cast<float>(p[c]) * factor);
        }
}

TEST(PostSteps, EveryStepStoresItsFormulaRoundedHalfAwayFromZero)
{
    // Every byte value in every channel, many of them landing on halves.
    std::vector<uint8_t> start(size_t{64} * 50 * 4); // 50 rows: frame lines of both parities
    for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>((i * 7 + i / 256) % 256);
    const rows::PostStep steps[] = {
        step(rows::PostProgram::Grade, 0.6f, {1.1f, 0.95f, 0.85f}),
        step(rows::PostProgram::Grade, 1.8f, {0.5f, 1.5f, 2.0f}),
        step(rows::PostProgram::Grade, -0.5f),
        step(rows::PostProgram::Vignette, 0.8f),
        step(rows::PostProgram::Vignette, 3.0f),
        step(rows::PostProgram::Scanlines, 0.5f),
        step(rows::PostProgram::Scanlines, -1.5f),
    };
    for (const rows::PostStep& one : steps) {
        std::vector<uint8_t> mine = start;
        std::vector<uint8_t> formula = start;
        applyPostStep({mine, 64, 50}, one);
        formulaStep(formula, 64, 50, one);
        EXPECT_EQ(mine, formula) << static_cast<int>(one.program) << " " << one.k;
    }
}

} // namespace
} // namespace qm::ui
