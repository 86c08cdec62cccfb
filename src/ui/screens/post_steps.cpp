#include "ui/screens/post_steps.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

uint8_t storedChannel(float value) { return static_cast<uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f)); }

void grade(PostPicture picture, const rows::PostStep& step)
{
    const size_t pixels = size_t{picture.width} * picture.height;
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = &picture.rgba[i * 4];
        const float r = static_cast<float>(p[0]) * step.rgb.x;
        const float g = static_cast<float>(p[1]) * step.rgb.y;
        const float b = static_cast<float>(p[2]) * step.rgb.z;
        const float lum = 0.299f * r + 0.587f * g + 0.114f * b;
        p[0] = storedChannel(lum + (r - lum) * step.k);
        p[1] = storedChannel(lum + (g - lum) * step.k);
        p[2] = storedChannel(lum + (b - lum) * step.k);
    }
}

void scaleRow(uint8_t* row, uint32_t width, float factor)
{
    for (uint32_t x = 0; x < width; ++x)
        for (uint32_t c = 0; c < 3; ++c) row[x * 4 + c] = storedChannel(static_cast<float>(row[x * 4 + c]) * factor);
}

void vignette(PostPicture picture, const rows::PostStep& step)
{
    const auto w = static_cast<float>(picture.width);
    const auto h = static_cast<float>(picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const float v = 2.0f * (static_cast<float>(y) + 0.5f) / h - 1.0f;
        uint8_t* row = &picture.rgba[size_t{y} * picture.width * 4];
        for (uint32_t x = 0; x < picture.width; ++x) {
            const float u = 2.0f * (static_cast<float>(x) + 0.5f) / w - 1.0f;
            const float factor = 1.0f - (u * u + v * v) * step.k * 0.5f;
            for (uint32_t c = 0; c < 3; ++c)
                row[x * 4 + c] = storedChannel(static_cast<float>(row[x * 4 + c]) * factor);
        }
    }
}

// Parity in 480-row frame lines, so the stripes keep their spacing at any scale.
void scanlines(PostPicture picture, const rows::PostStep& step)
{
    const float factor = 1.0f - step.k;
    for (uint32_t y = 0; y < picture.height; ++y)
        if ((uint64_t{y} * 480 / picture.height) % 2 == 1)
            scaleRow(&picture.rgba[size_t{y} * picture.width * 4], picture.width, factor);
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
