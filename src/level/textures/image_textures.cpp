/*
 * Turns the first mip level of a model texture into a renderer texture and keeps it under the
 * address of the record that asked. The address alone is the key, so a record whose texture name
 * changes keeps its old texture until the rules version changes or releaseTextures empties the
 * map.
 */
#include "level/textures/image_textures.h"

#include "level/textures/texture_cache.h"
#include "loaders/textures/texture_from_rgba.h"

#include <new>

namespace qm {

ImageTextures::ImageTextures(platform::Renderer& renderer, TextureCache& textures)
    : renderer_(&renderer), textures_(&textures)
{
}

std::unique_ptr<platform::Texture> ImageTextures::make(std::string_view textureName)
{
    const std::span<const RgbaImage> levels = textures_->get(textureName);
    if (levels.empty()) return nullptr;
    auto made = texture::fromRgbaLinear(*renderer_, levels.front());
    if (!made) return nullptr;
    return std::make_unique<platform::Texture>(std::move(made).value());
}

platform::Texture* ImageTextures::get(const void* record, std::string_view textureName, uint64_t rulesVersion)
{
    // Republished rules may put another record at a cached address.
    if (rulesVersion != rulesVersion_) {
        map_.clear();
        rulesVersion_ = rulesVersion;
    }
    // A stored null is a hit too, so a failed texture is not made again at every call.
    if (const auto hit = map_.find(record); hit != map_.end()) return hit->second.get();
    // Declared outside the try so that the catch can still reach it.
    std::unique_ptr<platform::Texture> texture;
    try {
        texture = make(textureName);
        return map_.emplace(record, std::move(texture)).first->second.get();
    } catch (const std::bad_alloc&) {
        // Not kept: asked again next time. It lives until the next call.
        uncached_ = std::move(texture);
        return uncached_.get();
    }
}

void ImageTextures::releaseTextures()
{
    map_.clear();
    uncached_.reset();
}

} // namespace qm
