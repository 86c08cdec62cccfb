#include "ui/text/text_layer.h"

#include "loaders/textures/texture_from_rgba.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"

#include <algorithm>

namespace qm::ui {

void TextLayer::clear() { std::fill(pixels.begin(), pixels.end(), uint8_t{0}); }

Result<platform::Texture*> refreshTexture(platform::Renderer& renderer, TextureSlot& slot, PixelView pixels)
{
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
    if (!sized || pixels.pixels.size() < uint64_t{pixels.width} * pixels.height * 4)
        return refreshTexture(renderer, slot, pixels);
    const int pitch = static_cast<int>(pixels.width * 4);
    for (const platform::Rect& part : parts) {
        const bool inside = part.x >= 0 && part.y >= 0 && part.w > 0 && part.h > 0 &&
                            uint64_t(part.x) + uint64_t(part.w) <= pixels.width &&
                            uint64_t(part.y) + uint64_t(part.h) <= pixels.height;
        if (!inside) continue;
        const size_t first = (static_cast<size_t>(part.y) * pixels.width + static_cast<size_t>(part.x)) * 4;
        if (!slot->update(&part, pixels.pixels.data() + first, pitch)) {
            log::sdlError(platform::lastError());
            return Error::Sdl;
        }
    }
    return &*slot;
}

Status drawLayerOverFrame(platform::Renderer& renderer, TextLayer& layer)
{
    QM_TRY_ASSIGN(platform::Texture * texture, refreshTexture(renderer, layer.slot, layer.view()));
    static_cast<void>(texture->setBlendMode(platform::BlendMode::Blend));
    if (!renderer.copy(*texture, nullptr, nullptr)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    return success();
}

} // namespace qm::ui
