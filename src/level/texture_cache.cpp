/*
 * Stores its asset source and answers each look-up with no images, whatever the name.
 */
#include "level/texture_cache.h"

namespace qm {

TextureCache::TextureCache(TextureAssetSource source) : source_(source) {}
std::span<const RgbaImage> TextureCache::get(std::string_view) { return {}; }
std::optional<RgbaImage> TextureCache::loadSingle(std::string_view) const { return std::nullopt; }

} // namespace qm
