// The hidden 640 × 480 window, renderer and target texture that the drawing
// benchmarks draw into.
#pragma once

#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm::bench {

// Opens them; what is missing when one cannot be had ("no display", "no
// window", "no renderer", "no target"), else nothing.
inline std::string openDrawing(std::string_view title, std::optional<platform::Window>& window,
                               std::optional<platform::Renderer>& renderer, std::optional<platform::Texture>& frame)
{
    if (!platform::initVideo()) return "no display";
    Result<platform::Window> made = platform::Window::create({title, 640, 480, false, false, true});
    if (!made) return "no window";
    window = std::move(made).value();
    Result<platform::Renderer> madeRenderer = platform::Renderer::create(*window);
    if (!madeRenderer) return "no renderer";
    renderer = std::move(madeRenderer).value();
    Result<platform::Texture> target = platform::Texture::create(*renderer, platform::TextureFormat::Rgba,
                                                                 platform::TextureAccess::Target, 640, 480);
    if (!target) return "no target";
    frame = std::move(target).value();
    return {};
}

} // namespace qm::bench
