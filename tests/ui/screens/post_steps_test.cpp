// The post chain's steps on small pictures: a neutral grade, a grey one by
// the luminance weights, the vignette's corners and centre, scanlines in
// 480-row frame lines, and rounding between steps.
#include "ui/screens/post_steps.h"

#include <gtest/gtest.h>

#include <array>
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

} // namespace
} // namespace qm::ui
