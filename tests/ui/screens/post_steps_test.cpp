// The post chain's steps on small pictures: a neutral grade, a grey one by
// the luminance weights, the vignette's corners and centre, scanlines in
// 480-row frame lines, rounding between steps, and every step's bytes at
// every width against its formula rounded with std::round.
#include "ui/screens/post_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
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

// The widths this processor has, one pixel at a time first; the widest is
// in use again when it goes.
struct LaneWidths {
    std::vector<uint32_t> all;
    LaneWidths()
    {
        limitPostLanes(16);
        for (const uint32_t lanes : {1u, 4u, 8u, 16u})
            if (lanes <= postLanes()) all.push_back(lanes);
    }
    ~LaneWidths() { limitPostLanes(16); }
    LaneWidths(const LaneWidths&) = delete;
    LaneWidths& operator=(const LaneWidths&) = delete;
};

// Pixels whose grade rounds the other way where a multiply and the add after
// it are fused (rare: a few in a million), each with its stored bytes, so
// that no width lets the compiler fuse them.
TEST(PostSteps, EveryWidthRoundsTheGradeWithoutFusedMultiplyAdd)
{
    struct Case {
        std::array<uint8_t, 3> in;
        std::array<uint8_t, 3> out;
    };
    static constexpr Case kCases[] = {
        // Fusing the last step, lum + (channel - lum) × strength, rounds the other way.
        {{0, 202, 63}, {48, 163, 80}},
        {{31, 208, 141}, {76, 175, 128}},
        {{5, 91, 247}, {34, 82, 157}},
        {{4, 204, 202}, {57, 170, 157}},
        {{45, 124, 161}, {70, 111, 122}},
        {{7, 198, 70}, {52, 161, 84}},
        // Fusing the sum of the luminance rounds the other way.
        {{5, 58, 222}, {25, 55, 135}},
        {{2, 74, 169}, {25, 65, 110}},
        {{2, 75, 236}, {27, 69, 146}},
        {{4, 2, 139}, {9, 7, 77}},
        {{16, 130, 99}, {45, 109, 85}},
        {{18, 202, 5}, {60, 163, 50}},
    };
    constexpr uint32_t kWidth = 37; // each case at many places of every width's run and tail
    constexpr uint32_t kHeight = 3;
    std::vector<uint8_t> start;
    for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
        const Case& one = kCases[i % std::size(kCases)];
        start.insert(start.end(), {one.in[0], one.in[1], one.in[2], 200});
    }
    const rows::PostStep grade = step(rows::PostProgram::Grade, 0.6f, {1.1f, 0.95f, 0.85f});
    const LaneWidths widths;
    for (const uint32_t lanes : widths.all) {
        limitPostLanes(lanes);
        std::vector<uint8_t> rgba = start;
        applyPostStep({rgba, kWidth, kHeight}, grade);
        for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
            const Case& one = kCases[i % std::size(kCases)];
            ASSERT_EQ(at(rgba, kWidth, i % kWidth, i / kWidth),
                      (std::array<uint8_t, 4>{one.out[0], one.out[1], one.out[2], 200}))
                << lanes << " lanes, pixel " << i;
        }
    }
}

// A fixed list of steps, then random ones: strengths and tints well past
// the usual ranges, so that channels fall below 0 and above 255.
std::vector<rows::PostStep> stepsToCompare()
{
    std::vector<rows::PostStep> steps = {
        step(rows::PostProgram::Grade, 0.6f, {1.1f, 0.95f, 0.85f}),
        step(rows::PostProgram::Grade, 1.8f, {0.5f, 1.5f, 2.0f}),
        step(rows::PostProgram::Grade, -0.5f),
        step(rows::PostProgram::Grade, 1.0f, {1e30f, -1e30f, 0.0f}),
        step(rows::PostProgram::Vignette, 0.8f),
        step(rows::PostProgram::Vignette, 3.0f),
        step(rows::PostProgram::Vignette, -2.0f),
        step(rows::PostProgram::Scanlines, 0.5f),
        step(rows::PostProgram::Scanlines, -1.5f),
    };
    std::mt19937 random(61);
    std::uniform_real_distribution<float> strength(-2.0f, 3.0f);
    std::uniform_real_distribution<float> tint(-0.5f, 2.5f);
    for (int n = 0; n < 5; ++n) {
        steps.push_back(step(rows::PostProgram::Grade, strength(random), {tint(random), tint(random), tint(random)}));
        steps.push_back(step(rows::PostProgram::Vignette, strength(random)));
    }
    return steps;
}

TEST(PostSteps, EveryWidthStoresEachStepsFormulaRoundedHalfAwayFromZero)
{
    struct Size {
        uint32_t width;
        uint32_t height;
    };
    // 50 rows: frame lines of both parities; 37 columns: every width's tail.
    const Size sizes[] = {{64, 50}, {37, 23}};
    const std::vector<rows::PostStep> steps = stepsToCompare();
    const LaneWidths widths;
    std::mt19937 random(7);
    for (const Size size : sizes) {
        // Every byte value in every channel, many of them landing on halves; then random bytes.
        std::vector<uint8_t> ordered(size_t{size.width} * size.height * 4);
        for (size_t i = 0; i < ordered.size(); ++i) ordered[i] = static_cast<uint8_t>((i * 7 + i / 256) % 256);
        std::vector<uint8_t> scrambled(ordered.size());
        for (uint8_t& byte : scrambled) byte = static_cast<uint8_t>(random());
        for (const std::vector<uint8_t>& start : {ordered, scrambled})
            for (const rows::PostStep& one : steps) {
                std::vector<uint8_t> formula = start;
                formulaStep(formula, size.width, size.height, one);
                for (const uint32_t lanes : widths.all) {
                    limitPostLanes(lanes);
                    std::vector<uint8_t> mine = start;
                    applyPostStep({mine, size.width, size.height}, one);
                    ASSERT_EQ(mine, formula) << lanes << " lanes, " << size.width << " x " << size.height
                                             << ", step " << static_cast<int>(one.program) << " " << one.k << " ("
                                             << one.rgb.x << ", " << one.rgb.y << ", " << one.rgb.z << ")";
                }
            }
    }
}

} // namespace
} // namespace qm::ui
