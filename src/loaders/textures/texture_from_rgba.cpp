/*
 * Turns decoded RGBA pixels into a texture ready to draw: checks the size, creates the texture,
 * uploads the pixels and sets the blend and scale modes. The linear form runs all of this and then
 * changes the scale mode.
 */
#include "loaders/textures/texture_from_rgba.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "platform/text.h"

#include <climits>

namespace qm::texture {
namespace {

// Call it straight after the failed step, since a later SDL call may replace the last error text.
Error sdlFailure()
{
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

} // namespace

Result<platform::Texture> fromRgba(platform::Renderer& renderer, const RgbaImage& image)
{
    // SDL refuses empty textures itself; a size past int, or pixels that do not
    // cover the picture, would otherwise reach it as garbage.
    if (image.width > INT_MAX / 4 || image.height > INT_MAX ||
        image.pixels.size() != uint64_t{image.width} * image.height * 4) {
        // SDL has not been called yet, so the log gets a text of its own.
        log::sdlError(text::cat("cannot make a ", image.width, "x", image.height, " texture from ", image.pixels.size(),
                          " bytes"));
        return Error::Sdl;
    }
    // The width limit also keeps the row size in range: 536870911 * 4 is 2147483644, just under a
    // 32-bit INT_MAX.
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    auto created = platform::Texture::create(renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Static,
                                             width, height);
    if (!created) return sdlFailure();
    platform::Texture texture = std::move(created).value();
    // The null rectangle means the whole texture, and the last argument is the bytes per row.
    if (!texture.update(nullptr, image.pixels.data(), width * 4).ok()) return sdlFailure();
    if (!texture.setBlendMode(platform::BlendMode::Blend).ok()) return sdlFailure();
    if (!texture.setScaleMode(platform::ScaleMode::Nearest).ok()) return sdlFailure();
    return texture;
}

Result<platform::Texture> fromRgbaLinear(platform::Renderer& renderer, const RgbaImage& image)
{
    QM_TRY_ASSIGN(platform::Texture texture, fromRgba(renderer, image));
    if (!texture.setScaleMode(platform::ScaleMode::Linear).ok()) return sdlFailure();
    return texture;
}

} // namespace qm::texture
