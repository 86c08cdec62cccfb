/*
 * Computes the launcher's two kinds of picture as R, G, B, A bytes, reading no image. Each icon is
 * a formula on a 48 by 48 grid centred on 24, 24: a distance in pixels, positive inside the shape,
 * becomes an opacity through coverage, and min and max join the parts. iconPixels samples shapeOf
 * at every pixel and stores the result as alpha. keyArtPixels paints its layers back to front with
 * mix, using the same kind of distance as the blend weight. Nothing is kept between calls.
 */
#include "launcher/art.h"

#include "platform/pixel_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::launcher {
namespace {

using icon::coverage;
using icon::segmentDistance;

// Signed distance inside the triangle a, b, c (positive inside).
float triangleInside(float px, float py, const std::array<float, 6>& t)
{
    // Starts above any distance on the grid, so the first edge replaces it. The three corners must
    // differ, since an edge of length zero would divide by zero.
    float inside = 1e9f;
    for (int i = 0; i < 3; ++i) {
        const float ax = t[i * 2], ay = t[i * 2 + 1];
        // The modulo closes the triangle: for i = 2 the indices 6 and 7 become 0 and 1, the first
        // corner.
        const float bx = t[(i * 2 + 2) % 6], by = t[(i * 2 + 3) % 6];
        const float ex = bx - ax, ey = by - ay;
        const float length = std::sqrt(ex * ex + ey * ey);
        // The triangles below run clockwise on screen (y down): inside is
        // where the cross product of edge and point is positive.
        inside = std::min(inside, (ex * (py - ay) - ey * (px - ax)) / length);
    }
    // The nearest edge decides, so one edge with the point on its outer side is enough to make the
    // result negative.
    return inside;
}

float gear(float x, float y)
{
    const float dx = x - 24.0f, dy = y - 24.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    // The angle jumps from pi to -pi on the left side; a whole number of teeth hides the jump,
    // because the cosine has the same value at both ends.
    const float angle = std::atan2(dy, dx);
    // Eight teeth: the outer radius steps between 16 and 21.
    const float tooth = std::cos(angle * 8.0f) > 0.2f ? 21.0f : 16.5f;
    // The smaller opacity keeps only what is inside the rim and outside the hole of radius 7: at
    // the centre the second distance is -7, so the hub stays clear.
    return std::min({coverage(tooth - r), coverage(r - 7.0f)});
}

float information(float x, float y)
{
    const float dx = x - 24.0f, dy = y - 24.0f;
    const float r = std::sqrt(dx * dx + dy * dy);
    const float ring = coverage(2.5f - std::fabs(r - 19.0f));
    const float dot = coverage(3.0f - std::sqrt(dx * dx + (y - 14.0f) * (y - 14.0f)));
    // The round ends add 2.5, so the stem spans y 18.5 to 36.5. The dot ends at 17, which leaves a
    // gap of 1.5 pixels.
    const float stem = coverage(2.5f - segmentDistance(x, y, 24.0f, 21.0f, 24.0f, 34.0f));
    return std::max({ring, dot, stem});
}

float backArrow(float x, float y)
{
    const float shaft = segmentDistance(x, y, 10.0f, 24.0f, 38.0f, 24.0f);
    const float upper = segmentDistance(x, y, 10.0f, 24.0f, 22.0f, 12.0f);
    const float lower = segmentDistance(x, y, 10.0f, 24.0f, 22.0f, 36.0f);
    // Taking the nearest stroke before coverage makes one shape of the three, 6 pixels thick, with
    // no seam where they meet at the tip.
    return coverage(3.0f - std::min({shaft, upper, lower}));
}

float checkMark(float x, float y)
{
    const float shortArm = segmentDistance(x, y, 9.0f, 25.0f, 19.0f, 35.0f);
    const float longArm = segmentDistance(x, y, 19.0f, 35.0f, 39.0f, 13.0f);
    return coverage(3.5f - std::min(shortArm, longArm));
}

float warning(float x, float y)
{
    // Corners go top, bottom right, bottom left. The opposite order would turn triangleInside's
    // sign round and empty the shape.
    const float body = coverage(triangleInside(x, y, {24.0f, 4.0f, 45.0f, 42.0f, 3.0f, 42.0f}));
    const float stem = coverage(2.5f - segmentDistance(x, y, 24.0f, 17.0f, 24.0f, 29.0f));
    const float dot = coverage(2.8f - std::sqrt((x - 24.0f) * (x - 24.0f) + (y - 35.5f) * (y - 35.5f)));
    // The mark is cut out of the body as a transparent hole, so it shows whatever lies behind the
    // icon.
    return std::max(0.0f, body - std::max(stem, dot));
}

float play(float x, float y) { return coverage(triangleInside(x, y, {12.0f, 6.0f, 42.0f, 24.0f, 12.0f, 42.0f})); }

float shapeOf(Icon icon, float x, float y)
{
    switch (icon) {
    case Icon::Gear: return gear(x, y);
    case Icon::Information: return information(x, y);
    case Icon::BackArrow: return backArrow(x, y);
    case Icon::CheckMark: return checkMark(x, y);
    case Icon::Warning: return warning(x, y);
    case Icon::Play: return play(x, y);
    }
    // Reached only by a value outside the enumerators, which gives a fully transparent icon.
    return 0.0f;
}

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A tower's height at column x: ragged tops, a few broken spires.
float skyline(float x, float seed, float base, float scale)
{
    // Columns with the same whole number share one tower: 38 pixels wide at scale 1, 26.6 at 0.7.
    const float block = std::floor(x / (38.0f * scale) + seed);
    // The fraction of this large sine serves as a scattered but repeatable number from 0 to 1 for
    // each block.
    const float h = std::fabs(std::sin(block * 12.9898f + seed * 78.233f) * 43758.5453f);
    const float height = (h - std::floor(h)) * 260.0f * scale;
    const float ragged = 12.0f * scale * std::sin(x * 0.21f + seed) * std::sin(x * 0.057f);
    // y grows downwards, so subtracting the height raises the top above the base.
    return base - height - ragged;
}

} // namespace

std::vector<uint8_t> iconPixels(Icon icon)
{
    // Filling with 255 makes each pixel white; the loop then needs to write only the alpha.
    std::vector<uint8_t> pixels(size_t{kIconSide} * kIconSide * 4, 255);
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            // The half moves the sample to the pixel's centre, so pixels 23 and 24 lie evenly on
            // both sides of 24.
            const float alpha = std::clamp(shapeOf(icon, x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            pixels[(size_t(y) * kIconSide + size_t(x)) * 4 + 3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    return pixels;
}

std::vector<uint8_t> keyArtPixels()
{
    const Rgb zenith{0.05f, 0.06f, 0.09f}, dusk{0.55f, 0.27f, 0.12f}, haze{0.20f, 0.14f, 0.11f};
    const Rgb far{0.10f, 0.09f, 0.09f}, near{0.04f, 0.04f, 0.035f};
    std::vector<uint8_t> pixels(size_t{kKeyArtWidth} * kKeyArtHeight * 4);
    // The two rows of towers depend on the column alone.
    std::vector<float> farTops(kKeyArtWidth), nearTops(kKeyArtWidth);
    for (int x = 0; x < kKeyArtWidth; ++x) {
        farTops[static_cast<size_t>(x)] = skyline(x + 0.5f, 3.0f, 720.0f, 0.7f);
        nearTops[static_cast<size_t>(x)] = skyline(x + 0.5f, 7.0f, 860.0f, 1.0f);
    }
    for (int y = 0; y < kKeyArtHeight; ++y) {
        const float py = y + 0.5f;
        // The glow runs from 0 at y 150 to 1 at y 670. Squared, it stays dark for longer: halfway,
        // at y 410, the weight is 0.25.
        const float glow = std::clamp((py - 150.0f) / 520.0f, 0.0f, 1.0f);
        const Rgb sky = mix(zenith, dusk, glow * glow);
        for (int x = 0; x < kKeyArtWidth; ++x) {
            const float px = x + 0.5f;
            // The setting sun's halo low on the right.
            const float sx = px - 690.0f, sy = py - 610.0f;
            // A bell curve 160 pixels wide: at that distance from the centre it is about 0.61, so
            // the next line blends in about 36% of the sun's colour.
            const float halo = std::exp(-(sx * sx + sy * sy) / (2.0f * 160.0f * 160.0f));
            Rgb colour = mix(sky, Rgb{0.85f, 0.48f, 0.18f}, halo * 0.6f);
            colour = mix(colour, haze, coverage(py - 700.0f) * 0.5f);
            // The order matters from here: each layer covers the ones before it, so the far towers
            // must come before the near ones.
            colour = mix(colour, far, coverage(py - farTops[static_cast<size_t>(x)]));
            colour = mix(colour, near, coverage(py - nearTops[static_cast<size_t>(x)]));
            // A broken spire.
            const float spire = segmentDistance(px, py, 610.0f, 860.0f, 640.0f, 360.0f);
            // The half-width shrinks with height, from 9 at y 860 to 3 at y 360, which makes the
            // stroke a taper.
            colour = mix(colour, near, coverage(9.0f - spire - (860.0f - py) * 0.012f));
            uint8_t* p = &pixels[(size_t(y) * kKeyArtWidth + size_t(x)) * 4];
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(colour.r, 0.0f, 1.0f) * 255.0f));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(colour.g, 0.0f, 1.0f) * 255.0f));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(colour.b, 0.0f, 1.0f) * 255.0f));
            p[3] = 255;
        }
    }
    return pixels;
}

} // namespace qm::launcher
