// The one way the engine makes a texture from decoded pixels: a static RGBA
// texture that blends by alpha and samples nearest (or linearly), with every
// SDL failure written to the log.
#pragma once

#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

namespace qm::texture {

// Sdl after logging SDL's text, for a picture SDL cannot hold (an empty one
// included) or any failed step; nothing is left behind.
Result<platform::Texture> fromRgba(platform::Renderer& renderer, const RgbaImage& image);

// fromRgba, then linear scaling.
Result<platform::Texture> fromRgbaLinear(platform::Renderer& renderer, const RgbaImage& image);

} // namespace qm::texture
