/*
 * Sets the interface's viewport and copies the drawn frame into a texture. Both work on the
 * renderer's current viewport, which captureFrame changes only for the duration of the read.
 */
#include "ui/text/frame_viewport.h"

#include "level/view/presentation.h"

namespace qm::ui {

void setInterfaceViewport(platform::Renderer& renderer, platform::FPoint margins)
{
    if (const std::optional<platform::Rect> frame = present::frameViewport(margins.x, margins.y))
        static_cast<void>(renderer.setViewport(&*frame));
}

std::optional<platform::Texture> captureFrame(platform::Renderer& renderer)
{
    const platform::Rect kept = renderer.viewport();
    static_cast<void>(renderer.setViewport(nullptr));
    Result<platform::PixelRead> read = renderer.readPixels();
    // Restored before the read is checked, so a failed capture also leaves the caller's viewport
    // in place.
    static_cast<void>(renderer.setViewport(&kept));
    if (!read || read->width <= 0 || read->height <= 0) return std::nullopt;
    Result<platform::Texture> texture = platform::Texture::fromRgba(renderer, read->width, read->height, read->rgba);
    if (!texture) return std::nullopt;
    return std::move(texture).value();
}

} // namespace qm::ui
