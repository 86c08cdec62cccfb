/*
 * Brings textures up to date with pixel buffers in memory and copies them to the renderer. A
 * texture lives in its slot and is reused while its size matches the buffer; otherwise it is made
 * anew from the whole buffer. LayerInk gathers clipped boxes in the same rectangle form that the
 * part functions take, so that an upload and a draw can be limited to them. Uploading comes before
 * copying in both draw functions.
 */
#include "ui/text/text_layer.h"

#include "loaders/textures/texture_from_rgba.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"

#include <algorithm>

namespace qm::ui {

// Clears the buffer alone: the texture keeps its old picture until the next refresh.
void TextLayer::clear() { std::fill(pixels.begin(), pixels.end(), uint8_t{0}); }

Result<platform::Texture*> refreshTexture(platform::Renderer& renderer, TextureSlot& slot, PixelView pixels)
{
    // Computed in 64 bits, since the product of two 32-bit sides and 4 can overflow 32 bits.
    const uint64_t bytes = uint64_t{pixels.width} * pixels.height * 4;
    if (pixels.pixels.size() < bytes) return Error::OutOfMemory;
    if (slot.has_value() && static_cast<uint32_t>(slot->width()) == pixels.width &&
        static_cast<uint32_t>(slot->height()) == pixels.height) {
        if (!slot->update(nullptr, pixels.pixels.data(), static_cast<int>(pixels.width * 4))) {
            log::sdlError(platform::lastError());
            return Error::Sdl;
        }
        return &*slot;
    }
    // The old texture goes before the new one is made, so the two never exist together. If a later
    // step fails the slot stays empty and the next call starts afresh.
    slot.reset();
    QM_TRY_ASSIGN(RgbaImage image, RgbaImage::forOverwrite(pixels.width, pixels.height));
    std::copy_n(pixels.pixels.begin(), bytes, image.bytes().begin());
    QM_TRY_ASSIGN(platform::Texture texture, texture::fromRgba(renderer, image));
    slot.emplace(std::move(texture));
    return &*slot;
}

Result<platform::Texture*> refreshTextureParts(platform::Renderer& renderer, TextureSlot& slot, PixelView pixels,
                                               std::span<const platform::Rect> parts)
{
    const bool sized = slot.has_value() && static_cast<uint32_t>(slot->width()) == pixels.width &&
                       static_cast<uint32_t>(slot->height()) == pixels.height;
    // A texture of the wrong size has none of the picture yet, so the parts alone would not do; a
    // buffer that is too short gets its error from the full refresh.
    if (!sized || pixels.pixels.size() < uint64_t{pixels.width} * pixels.height * 4)
        return refreshTexture(renderer, slot, pixels);
    const int pitch = static_cast<int>(pixels.width * 4);
    for (const platform::Rect& part : parts) {
        // A part that is empty or reaches outside is skipped whole, not clipped. The sign tests
        // come first, so no negative number reaches the unsigned sums.
        const bool inside = part.x >= 0 && part.y >= 0 && part.w > 0 && part.h > 0 &&
                            uint64_t(part.x) + uint64_t(part.w) <= pixels.width &&
                            uint64_t(part.y) + uint64_t(part.h) <= pixels.height;
        if (!inside) continue;
        // The part's first byte in the full buffer: at (10, 2) in a width of 100 it is (2 × 100 +
        // 10) × 4 = 840. The pitch stays that of a full row, so each next row is found below it.
        const size_t first = (static_cast<size_t>(part.y) * pixels.width + static_cast<size_t>(part.x)) * 4;
        if (!slot->update(&part, pixels.pixels.data() + first, pitch)) {
            log::sdlError(platform::lastError());
            return Error::Sdl;
        }
    }
    return &*slot;
}

void LayerInk::add(InkExtent ink, bool shadowed)
{
    const int64_t grow = shadowed ? 1 : 0;
    const int64_t x0 = std::clamp<int64_t>(ink.x0, 0, width_);
    const int64_t y0 = std::clamp<int64_t>(ink.y0, 0, height_);
    const int64_t x1 = std::clamp<int64_t>(ink.x1 + grow, 0, width_);
    const int64_t y1 = std::clamp<int64_t>(ink.y1 + grow, 0, height_);
    // The unclipped extent is tested as well, because the shadow's extra pixel would turn an empty
    // extent into a box one pixel wide.
    if (ink.x1 <= ink.x0 || ink.y1 <= ink.y0 || x1 <= x0 || y1 <= y0) return;
    platform::Rect box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                       static_cast<int>(y1 - y0)};
    // When full, the last box is taken out and replaced by the one enclosing it and the new box,
    // so no ink is lost but some blank area may be covered. (0, 0, 10, 10) and (20, 5, 10, 10)
    // become (0, 0, 30, 15).
    if (count_ == kRoom) {
        const platform::Rect last = boxes_[--count_];
        const int left = std::min(last.x, box.x);
        const int topEdge = std::min(last.y, box.y);
        box = {left, topEdge, std::max(last.x + last.w, box.x + box.w) - left,
               std::max(last.y + last.h, box.y + box.h) - topEdge};
    }
    boxes_[count_++] = box;
}

Status drawLayerParts(platform::Renderer& renderer, TextLayer& layer, std::span<const platform::Rect> parts,
                      float top)
{
    if (parts.empty()) return success();
    QM_TRY_ASSIGN(platform::Texture * texture, refreshTextureParts(renderer, layer.slot, layer.view(), parts));
    for (const platform::Rect& part : parts) {
        const platform::FRect from{static_cast<float>(part.x), static_cast<float>(part.y),
                                   static_cast<float>(part.w), static_cast<float>(part.h)};
        const platform::FRect to{from.x, from.y + top, from.w, from.h};
        if (!renderer.copy(*texture, &from, &to)) {
            log::sdlError(platform::lastError());
            return Error::Sdl;
        }
    }
    return success();
}

Status drawLayerOverFrame(platform::Renderer& renderer, TextLayer& layer)
{
    QM_TRY_ASSIGN(platform::Texture * texture, refreshTexture(renderer, layer.slot, layer.view()));
    // Set on each draw, as the refresh may just have put a new texture in the slot.
    static_cast<void>(texture->setBlendMode(platform::BlendMode::Blend));
    if (!renderer.copy(*texture, nullptr, nullptr)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    return success();
}

} // namespace qm::ui
