// Textures of the records that name a model texture (a model's own texture
// for the rings, the effects' textures), made from the first mip level and
// kept by the record's identity until the rules change.
#pragma once

#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace qm {

class TextureCache;

class ImageTextures {
public:
    ImageTextures(platform::Renderer& renderer, TextureCache& textures);

    // The texture of the name the record holds, cached by the record's
    // address; none (kept) when the texture has no level or SDL fails.
    // Cleared first when the rules version differs from the last call's.
    // When the map cannot grow the texture is not kept and lives until the
    // next call.
    platform::Texture* get(const void* record, std::string_view textureName, uint64_t rulesVersion);

    void releaseTextures();

private:
    std::unique_ptr<platform::Texture> make(std::string_view textureName);

    platform::Renderer* renderer_;
    TextureCache* textures_;
    uint64_t rulesVersion_ = 0;
    std::unordered_map<const void*, std::unique_ptr<platform::Texture>> map_;
    // A texture made when the map could not grow, kept until the next call.
    std::unique_ptr<platform::Texture> uncached_;
};

} // namespace qm
