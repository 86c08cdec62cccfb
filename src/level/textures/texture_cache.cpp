/*
 * Keeps one mip chain per lower-cased name, loaded through the source's function pointer on the
 * first request, and passes loadSingle straight through without storing. Stored chains are not
 * changed or removed, so a returned span holds as long as the cache.
 */
#include "level/textures/texture_cache.h"

#include "platform/text.h"

#include <new>

namespace qm {
namespace {

constexpr size_t kMaxTextureName = 112;

} // namespace

TextureCache::TextureCache(TextureAssetSource source) : source_(source) {}

std::span<const RgbaImage> TextureCache::get(std::string_view name)
{
    if (name.empty() || name.size() > kMaxTextureName) return {};
    try {
        std::string key = text::toLower(name);
        if (const auto hit = map_.find(key); hit != map_.end()) return *hit->second;
        if (source_.loadMips == nullptr) return {};
        auto levels = std::make_unique<std::vector<RgbaImage>>();
        // On failure the list stays empty and is stored, so the source is not asked again.
        if (auto loaded = source_.loadMips(source_.context, name)) *levels = std::move(*loaded);
        return *map_.emplace(std::move(key), std::move(levels)).first->second;
    } catch (const std::bad_alloc&) {
        // Nothing is kept: the next call tries again.
        return {};
    }
}

std::optional<RgbaImage> TextureCache::loadSingle(std::string_view enginePath) const
{
    if (source_.load == nullptr) return std::nullopt;
    return source_.load(source_.context, enginePath);
}

} // namespace qm
