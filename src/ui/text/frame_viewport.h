// The interface's 640 × 480 viewport inside the wider presentation, and the
// capture of the picture drawn so far into a texture.
#pragma once

#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <optional>

namespace qm::ui {

// The viewport at (trunc(mx), trunc(2·my)), 640 × 480, when either margin is
// not 0; with both 0 the viewport stays as it is.
void setInterfaceViewport(platform::Renderer& renderer, platform::FPoint margins);

// The whole current target as a new texture: the viewport is reset for the
// read and restored afterwards. None when anything fails.
std::optional<platform::Texture> captureFrame(platform::Renderer& renderer);

} // namespace qm::ui
