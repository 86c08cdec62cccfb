// Text layers: a frame-sized RGBA picture that a panel clears, draws its
// texts into on the processor and uploads once a frame, with the texture
// slot it is shown through.
#pragma once

#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "ui/text/glyph_raster.h"

#include <array>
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

// The few rectangles of a layer that hold everything drawn into it since it
// was cleared: a box per text, the last one growing to take in the texts
// past the room for boxes. Boxes are clipped to the layer.
class LayerInk {
public:
    LayerInk(uint32_t width, uint32_t height) : width_(width), height_(height) {}
    // A line's ink, widened one pixel right and down for a shadowed line.
    void add(InkExtent ink, bool shadowed);
    std::span<const platform::Rect> boxes() const { return {boxes_.data(), count_}; }

private:
    static constexpr size_t kRoom = 8;
    std::array<platform::Rect, kRoom> boxes_{};
    size_t count_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

// Only the parts of the layer, uploaded and blended each at its place, the
// layer's top left at (0, top): what blending the whole layer gives where
// everything outside the parts is transparent. Errors as drawLayerOverFrame.
Status drawLayerParts(platform::Renderer& renderer, TextLayer& layer, std::span<const platform::Rect> parts,
                      float top);

// The layer uploaded and blended over the whole target. Errors: those of
// the upload; Sdl, logged, when the copy fails.
Status drawLayerOverFrame(platform::Renderer& renderer, TextLayer& layer);

} // namespace qm::ui
