/*
 * Borrows a renderer and a texture cache by pointer, and empties its map when the textures are
 * released.
 */
#include "level/image_textures.h"

namespace qm {

ImageTextures::ImageTextures(platform::Renderer& renderer, TextureCache& textures)
    : renderer_(&renderer), textures_(&textures)
{
}
platform::Texture* ImageTextures::get(const void*, std::string_view, uint64_t) { return nullptr; }
void ImageTextures::releaseTextures() { map_.clear(); }

} // namespace qm
