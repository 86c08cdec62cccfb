/*
 * Computes a brightness for each pixel's centre from its position alone, then tints it slightly
 * blue into opaque RGBA, so the plate comes out without any input file.
 */
#include "ui/assets/panel_picture.h"

#include "platform/pixel_shapes.h"

#include <algorithm>
#include <cmath>

namespace qm::ui {
namespace {

constexpr float kRim = 6.0f;
constexpr float kRivetRadius = 4.5f;
constexpr float kRivetInset = 14.0f;

// The shading of the plate at one point: brushed streaks, the bevel's light
// from the top left, and the rivets' domes.
float shade(float px, float py)
{
    const float streaks = 0.03f * std::sin(py * 0.9f + std::sin(px * 0.05f) * 3.0f);
    float value = 0.22f + streaks + 0.04f * (1.0f - py / kPanelHeight);
    const float edge = std::min({px, py, kPanelWidth - px, kPanelHeight - py});
    // Rim points left of x = 111 and above y = 222 are lightened; the rest of the rim is darkened.
    if (edge < kRim) value += (px < kPanelWidth - px && py < kPanelHeight - py) ? 0.12f : -0.10f;
    const float rivetXs[] = {kRivetInset, kPanelWidth - kRivetInset};
    for (const float rx : rivetXs) {
        // The step is (444 - 28) / 4 = 104, which puts five rivets in each column, at y = 14, 118,
        // 222, 326 and 430.
        for (float ry = kRivetInset; ry < kPanelHeight; ry += (kPanelHeight - 2 * kRivetInset) / 4.0f) {
            const float dx = px - rx, dy = py - ry;
            const float distance = std::sqrt(dx * dx + dy * dy);
            const float cover = icon::coverage(kRivetRadius - distance);
            const float dome = 0.42f - 0.04f * (dx + dy);
            // A cover of 0 leaves the plate and 1 gives the dome, with the rivet's edge blended
            // between them.
            value = value + (dome - value) * cover;
        }
    }
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

Result<RgbaImage> panelPicture()
{
    QM_TRY_ASSIGN(RgbaImage image, RgbaImage::forOverwrite(kPanelWidth, kPanelHeight));
    uint8_t* out = image.bytes().data();
    for (uint32_t y = 0; y < kPanelHeight; ++y) {
        for (uint32_t x = 0; x < kPanelWidth; ++x, out += 4) {
            const float v = shade(x + 0.5f, y + 0.5f);
            // shade() clamps to 0..1 and no tint exceeds 1, so a channel stays within 0..255.
            const auto channel = [&](float tint) { return static_cast<uint32_t>(std::lround(v * tint * 255.0f)); };
            rgba::store(out, rgba::pack(channel(0.92f), channel(0.96f), channel(1.0f), 255));
        }
    }
    return image;
}

} // namespace qm::ui
