/*
 * Loads an effect sprite's frames as pictures on the first request and answers later ones from the
 * list in the play state. effectFrames looks up the lower-cased name and only on a miss asks the
 * model cache for the sprite and runs loadFrames. An unknown sprite is not stored, so it is looked
 * up again at the next call.
 */
#include "level/textures/effect_frames.h"

#include "level/models/model_cache.h"
#include "level/play/play_state.h"
#include "level/textures/texture_cache.h"
#include "loaders/store/media_paths.h"
#include "platform/text.h"

#include <new>

namespace qm::level {
namespace {

constexpr size_t kMaxSpriteName = 64;

std::vector<RgbaImage> loadFrames(TextureCache* source, const Sprite& sprite, std::string_view name)
{
    std::vector<RgbaImage> frames;
    if (source == nullptr || !source->hasSingleLoader()) return frames;
    for (const std::string& frame : sprite.frames) {
        auto path = paths::effectFrame(name, frame);
        if (!path) continue;
        // Skipped frames leave no gap: if the second of three is missing, the third lands at index
        // 1.
        if (std::optional<RgbaImage> picture = source->loadSingle(*path)) frames.push_back(std::move(*picture));
    }
    frames.shrink_to_fit();
    return frames;
}

} // namespace

const std::vector<RgbaImage>* effectFrames(PlayState& play, ModelCache& models, std::string_view name)
{
    if (name.empty() || name.size() > kMaxSpriteName) return nullptr;
    try {
        std::string key = text::toLower(name);
        if (const auto hit = play.effectFrames.find(key); hit != play.effectFrames.end()) return &hit->second;
        const Sprite* sprite = models.sprite(name);
        if (sprite == nullptr) return nullptr;
        return &play.effectFrames.emplace(std::move(key), loadFrames(play.textureCache, *sprite, name)).first->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace qm::level
