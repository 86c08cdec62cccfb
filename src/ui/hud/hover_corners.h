// The four corner pictures that frame the object under the pointer outside
// battles.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

namespace qm::ui::hud {

// The rectangle's left, top, right and bottom in frame coordinates.
struct HoverRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Image 0 at (left, top + 5), 2 at (right − 7, top + 5), 1 at (left,
// bottom − 5), 3 at (right − 7, bottom − 5); nothing for a set of fewer
// than 4 images. Sdl (logged) when a copy fails.
Status drawHoverCorners(TextureSet& corners, platform::Renderer& renderer, HoverRect rect);

} // namespace qm::ui::hud
