/*
 * Turns a sprite name into decoded frames: get lowers the name, searches the map and calls
 * loadSprite on a miss. A failed load comes back as an entry without frames, which get turns into
 * null on later requests too.
 */
#include "level/layer/models/effect_sprites.h"

#include "level/models/model_cache.h"
#include "level/textures/texture_cache.h"
#include "loaders/store/media_paths.h"
#include "platform/text.h"

#include <new>

namespace qm::layer {
namespace {

constexpr size_t kLongestSpriteName = 64;

EffectSprite loadSprite(std::string_view name, ModelCache& models, const TextureCache& textures)
{
    EffectSprite out;
    const Sprite* sprite = models.sprite(name);
    if (sprite == nullptr) return out;
    // Masked to 0..7, so a stored 9 becomes 1.
    out.blendIndex = static_cast<uint8_t>(sprite->blendIndex & 7);
    for (const std::string& frame : sprite->frames) {
        const Result<std::string> path = paths::effectFrame(name, frame);
        if (!path) continue;
        std::optional<RgbaImage> picture = textures.loadSingle(*path);
        if (!picture || picture->width == 0 || picture->height == 0) continue;
        out.frames.push_back(std::move(*picture));
    }
    return out;
}

} // namespace

const EffectSprite* EffectSprites::get(std::string_view name, ModelCache& models, TextureCache* textures)
{
    // A null texture cache returns before the map is touched, so nothing is recorded as missing.
    if (name.empty() || name.size() > kLongestSpriteName || textures == nullptr) return nullptr;
    try {
        key_.assign(name);
        for (char& c : key_) c = text::asciiLower(c);
        auto hit = entries_.find(std::string_view(key_));
        if (hit == entries_.end()) hit = entries_.emplace(key_, loadSprite(name, models, *textures)).first;
        return hit->second.frames.empty() ? nullptr : &hit->second;
    } catch (const std::bad_alloc&) {
        // No entry was stored, so the next request loads again.
        return nullptr;
    }
}

} // namespace qm::layer
