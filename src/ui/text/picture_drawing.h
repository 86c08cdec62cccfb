// The small picture operations every panel uses: one image of a set at its
// own size, an icon with its soft drop shadow, and the lists' scroll bar.
// Every image goes through the upscaled-texture cache, so it keeps its size
// in the 640 × 480 frame whatever the render scale.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"

#include <cstddef>
#include <cstdint>

namespace qm::ui {

// Image `index` with its top-left corner at (x, y); nothing past the set's
// images. Sdl, logged, when drawing fails.
Status drawFrame(TextureSet& set, platform::Renderer& renderer, size_t index, float x, float y);

// The image's shadow (made once from its kept pixels and kept in the set's
// shadow textures; none this time when that fails) 3 pixels lower, then the
// image. Images without kept pixels draw without a shadow.
Status drawShadowed(TextureSet& set, platform::Renderer& renderer, size_t index, float x, float y);

struct ScrollTrack {
    uint64_t visibleRows = 0;
    float top = 0.0f;
    float length = 0.0f;
};

// Image 0 (the thumb) at (x − 1, its place along the track), image 1 (up)
// 16 above the track while rows are scrolled away above, image 2 (down) 4
// below it while rows are hidden below; nothing for a set of fewer than 3.
Status drawScrollBar(const ScrollTrack& track, platform::Renderer& renderer, TextureSet& set, uint64_t first,
                     uint64_t total, float x);

} // namespace qm::ui
