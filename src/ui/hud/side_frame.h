// The frames in the side margins beside the HUD bar when the presentation is
// wider than the interface: the side-frame texture stretched as a nine-part
// frame (SDL2 has no such call, so it is nine copies).
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <array>

namespace qm::ui::hud {

// One copy of the nine: the part of the texture and where it goes.
struct FramePiece {
    platform::FRect from;
    platform::FRect to;
};

// The pieces of a texture of width × height stretched over `to`, corners
// 33 × 45 texture pixels drawn at scale 0.35. A side narrower (or shorter)
// than its two scaled corners shares itself between the corners and has no
// middle, so no piece ever gets a negative size; empty pieces are dropped.
struct FramePieces {
    std::array<FramePiece, 9> pieces{};
    size_t count = 0;
};
FramePieces ninePieces(float textureWidth, float textureHeight, platform::FRect to);

// With a horizontal margin (mx, my) not zero: the frames at (0, 2·my + 428)
// and (mx + 640, 2·my + 428), each mx × 52, drawn over the whole output,
// then the interface viewport back. Nothing without a margin or a texture.
// Sdl (logged) when a copy fails, the interface viewport set back first.
Status drawSideFrames(platform::Renderer& renderer, const platform::Texture* texture, platform::FPoint margins);

} // namespace qm::ui::hud
