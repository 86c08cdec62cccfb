// Text layers: a frame-sized RGBA picture that a panel clears, draws its
// texts into on the processor and uploads once a frame, with the texture
// slot it is shown through.
#pragma once

#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "ui/text/glyph_raster.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qm::ui {

// One renderer texture or none.
using TextureSlot = std::optional<platform::Texture>;

struct TextLayer {
    std::vector<uint8_t>& pixels;  // width × height × 4 bytes
    uint32_t width = 0;
    uint32_t height = 0;
    TextureSlot& slot;

    PixelView view() { return {pixels, width, height}; }
    // Every byte 0: fully transparent.
    void clear();
};

// The slot's texture holding the pixels: the one it holds when its size is
// the buffer's (uploaded in place; Sdl, logged, when that fails and the
// texture is kept), else a new static texture that replaces it (the error of
// making one, logged, with the slot left empty).
Result<platform::Texture*> refreshTexture(platform::Renderer& renderer, TextureSlot& slot, PixelView pixels);

// As `refreshTexture`, but a texture of the buffer's size takes only the
// pixels of `parts` (rectangles within the buffer): the rest of it keeps
// what it held, for a caller that shows only those parts.
Result<platform::Texture*> refreshTextureParts(platform::Renderer& renderer, TextureSlot& slot, PixelView pixels,
                                               std::span<const platform::Rect> parts);

// The layer uploaded and blended over the whole target. Errors: those of
// the upload; Sdl, logged, when the copy fails.
Status drawLayerOverFrame(platform::Renderer& renderer, TextLayer& layer);

} // namespace qm::ui
