// The mouse pointer: a frame of the pointer sprite placed by its hot-spot
// rule, drawn over the whole target past the interface viewport.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/state/ui_resources.h"

namespace qm::ui {

// The frame's top-left corner for a pointer at `base` (the pointer plus the
// margins): with mode 1 or 2 and three frames or more, centred by frame 2's
// half or fifth (whole pixels); else frames 1, 4 and 7 on centred on the
// point, frames 0, 2, 3, 5 and 6 hanging from it.
platform::FPoint pointerCorner(const TextureSet& sprite, size_t frame, uint8_t mode, platform::FPoint base);

// The requested frame (frame 0 when it is past the sprite's frames; the
// request is cleared) at the pointer (x, y) of the 640 × 480 frame. The
// viewport is the whole target while it draws; the interface viewport is
// restored after, also when drawing fails (Sdl, logged). Nothing without frames.
Status drawPointer(TextureSet& sprite, PointerState& pointer, platform::Renderer& renderer, float x, float y,
                   platform::FPoint margins);

} // namespace qm::ui
