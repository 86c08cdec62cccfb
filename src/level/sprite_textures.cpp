/*
 * Answers sprite look-ups without textures: get returns the shared empty entry, namedTexture
 * returns null, and each blend value maps to Blend; the renderer and caches are merely stored.
 */
#include "level/sprite_textures.h"

namespace qm {

platform::BlendMode spriteBlendMode(uint8_t) { return platform::BlendMode::Blend; }

SpriteTextures::SpriteTextures(platform::Renderer& renderer, ModelCache& models, TextureCache& textures)
    : renderer_(&renderer), models_(&models), textures_(&textures)
{
}
SpriteTextures::~SpriteTextures() = default;
const SpriteTextureEntry& SpriteTextures::get(std::string_view) { return empty_; }
platform::Texture* SpriteTextures::namedTexture(std::string_view) { return nullptr; }
void SpriteTextures::releaseTextures() {}

} // namespace qm
