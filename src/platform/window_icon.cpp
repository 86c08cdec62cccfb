/*
 * Paints the icon pixel by pixel from formulas, back to front: sky, hill, quill, shaft, rim. Each
 * layer is mixed over the colour so far by its coverage, so the order decides what hides what. The
 * round outline goes into alpha alone.
 */
#include "platform/window_icon.h"

#include "platform/pixel_shapes.h"

#include <algorithm>
#include <cmath>

namespace qm::icon {
namespace {

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

} // namespace

std::vector<uint8_t> windowPixels()
{
    constexpr float kCentre = kWindowSide / 2.0f;
    // 122 pixels, which leaves a margin of 6. The rim is a band 5 to either side of radius 119,
    // from 114 to 124, so the alpha edge trims its outer part.
    constexpr float kRadius = kWindowSide / 2.0f - 6.0f;
    const Rgb skyTop{0.10f, 0.12f, 0.28f}, skyLow{0.78f, 0.42f, 0.30f};
    const Rgb moor{0.16f, 0.22f, 0.14f}, rim{0.86f, 0.74f, 0.46f}, quill{0.95f, 0.93f, 0.86f};

    std::vector<uint8_t> pixels(size_t{kWindowSide} * kWindowSide * 4);
    for (int y = 0; y < kWindowSide; ++y) {
        for (int x = 0; x < kWindowSide; ++x) {
            // Samples at the pixel's centre.
            const float px = x + 0.5f, py = y + 0.5f;
            const float dx = px - kCentre, dy = py - kCentre;
            const float distance = std::sqrt(dx * dx + dy * dy);

            // The blend stays at skyTop down to about row 36, is half way at py 128 and reaches
            // skyLow near row 219.
            Rgb colour = mix(skyTop, skyLow, std::clamp(py / kWindowSide * 1.4f - 0.2f, 0.0f, 1.0f));
            // The moor: a low rolling hill line.
            const float hill = 170.0f + 12.0f * std::sin(px * 0.045f) + 6.0f * std::sin(px * 0.11f + 1.3f);
            colour = mix(colour, moor, coverage(py - hill));
            // The quill: a slanted vane with a thin shaft.
            const float vane = segmentDistance(px, py, 92.0f, 196.0f, 176.0f, 56.0f);
            const float along = std::clamp((py - 56.0f) / 140.0f, 0.0f, 1.0f);
            // Half the vane's breadth: 2 at both ends and 14 half way down, where the sine is 1
            // and the taper 0.75. The taper makes the lower half slimmer than the upper.
            const float width = 2.0f + 16.0f * std::sin(along * 3.14159f) * (1.0f - along * 0.5f);
            colour = mix(colour, quill, coverage(width - vane));
            const float shaft = segmentDistance(px, py, 84.0f, 214.0f, 176.0f, 56.0f);
            // The shaft starts at the vane's upper end but runs on to y 214, past the vane's 196,
            // so its tip shows below.
            colour = mix(colour, mix(quill, rim, 0.5f), coverage(1.5f - shaft));
            // The badge's rim.
            colour = mix(colour, rim, coverage(5.0f - std::fabs(distance - (kRadius - 3.0f))));

            uint8_t* p = &pixels[(size_t(y) * kWindowSide + size_t(x)) * 4];
            p[0] = static_cast<uint8_t>(std::lround(colour.r * 255.0f));
            p[1] = static_cast<uint8_t>(std::lround(colour.g * 255.0f));
            p[2] = static_cast<uint8_t>(std::lround(colour.b * 255.0f));
            p[3] = static_cast<uint8_t>(std::lround(coverage(kRadius - distance) * 255.0f));
        }
    }
    return pixels;
}

} // namespace qm::icon
