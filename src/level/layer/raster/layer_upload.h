// Getting the layer's buffers onto the screen: the dirty rectangles merged,
// copied into the streaming textures, and the textures drawn at the layer's
// logical size over the current render target.
#pragma once

#include "level/layer/raster/layer_target.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::layer {

// Joins, until none is left, every two rectangles that overlap strictly on
// both axes (touching edges stay apart); gives the new count. The order of
// the survivors is the merge's own.
size_t mergeRects(std::span<PixelRect> rects);

// Copies the rectangle of `pixels` (rows of `pitch` pixels) into the same
// rectangle of the texture: a streaming texture takes the rows in one update
// straight from `pixels`, any other is locked, which SDL refuses. An empty
// rectangle copies nothing and locks nothing. Errors: Sdl (logged "SDL: ")
// when the update or the lock fails.
Status upload(platform::Texture& texture, const uint32_t* pixels, uint64_t pitch, const PixelRect& rect);

// The three textures of a layer as `present` draws them.
struct PresentedLayer {
    platform::Texture* layer = nullptr;
    platform::Texture* additive = nullptr;  // drawn when `additiveUsed`
    platform::Texture* screen = nullptr;    // drawn when `screenUsed`
    bool additiveUsed = false;
    bool screenUsed = false;
    uint32_t width = 0;  // the logical size: the destination is {0, 0, width, height}
    uint32_t height = 0;
};

// Draws the layer texture, then the additive and screen textures when used
// and present. The destination is explicit: without one SDL2 draws over the
// viewport, which is not the layer's size. Errors: Sdl (logged "SDL: ").
Status present(platform::Renderer& renderer, const PresentedLayer& layer);

} // namespace qm::layer
