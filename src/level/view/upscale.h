// Pictures enlarged by the xBR rules at the presentation's whole render
// scale, so that the 640 × 480 frame keeps clean edges at 2x and beyond. An
// enlarged frame is made once per factor and kept in its texture set.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <cstdint>

namespace qm::upscale {

// The factor the presentation sets each frame: 1 when upscaling is off.
uint32_t factor();
void setFactor(uint32_t factor);

struct Scaled {
    const platform::Texture* texture = nullptr;
    float scale = 1.0f;  // how many times larger than the frame the texture is
};

// The most pixels an enlargement may have (64 MiB of RGBA): a larger
// picture, such as a level background of thousands of pixels a side, is
// drawn plain and scaled by the renderer, so that its cost stays that of
// its own pixels.
inline constexpr uint64_t kMaxEnlargedPixels = uint64_t{1} << 24;

// The frame's texture enlarged by the factor, or the plain one (scale 1)
// when the set keeps no pixels, the factor is below 2, the frame is past
// the set's frames, or the enlargement would pass kMaxEnlargedPixels or the
// renderer's largest texture side (that answer is kept for the factor).
Scaled texture(TextureSet& set, platform::Renderer& renderer, size_t frame);

// The enlarged pixels alone: N·w × N·h RGBA (a factor of 0 counts as 1).
// Errors: OutOfMemory, also for pixels that do not cover the picture.
Result<RgbaImage> xbr(const RgbaImage& image, uint32_t factor);

} // namespace qm::upscale
