/*
 * Draws the visible anims of the level as flat sprites at their own positions. drawObjectSprites
 * picks the objects, gets each sprite's frames from spriteSet, which loads them on first use, and
 * copies one frame per object. The play state's sprite map carries the loaded sets from frame to
 * frame.
 */
#include "level/view/view_sprites.h"

#include "core/objects/host.h"
#include "core/world/world.h"
#include "level/view/upscale.h"
#include "level/view/view_sdl.h"
#include "loaders/store/media_paths.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <string>

namespace qm::view {
namespace {

Result<TextureSet> loadSprite(level::PlayState& state, platform::Renderer& renderer, std::string_view key)
{
    if (!state.store || !state.world) return Error::NotFound;
    const std::optional<std::string> path = paths::depthSprite(state.world->levelName, key, "spr");
    if (!path) return Error::NotFound;
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, state.store->readFile(*path));
    return TextureSet::load(renderer, *path, bytes, true);
}

bool drawsSprite(const Object& object)
{
    if (!object.host || object.enabled == 0) return false;
    const HostKind kind = object.host->kind;
    if (kind != HostKind::Anim && kind != HostKind::ActiveAnim) return false;
    return (object.host->deleted & 1) == 0 && object.host->drawn == 1;
}

} // namespace

// The key is used as given, so the caller must lower-case it; otherwise two spellings would be
// loaded and stored separately. Keeping the empty set after a failure stops the file from being
// read again at each draw.
TextureSet& spriteSet(level::PlayState& state, platform::Renderer& renderer, std::string_view key)
{
    if (const auto found = state.spriteMap.find(std::string(key)); found != state.spriteMap.end())
        return found->second;
    Result<TextureSet> loaded = loadSprite(state, renderer, key);
    if (!loaded) {
        log::warn(text::cat("sprite ", key, ".spr: ", errorName(loaded.error())));
        return state.spriteMap.emplace(std::string(key), TextureSet{}).first->second;
    }
    return state.spriteMap.emplace(std::string(key), std::move(loaded).value()).first->second;
}

Status drawObjectSprites(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll)
{
    const std::vector<Object*>& objects = state.world->runtime.objects;
    // Backwards, so that the first object in the list is drawn last and ends up on top.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        const Object& object = **it;
        if (!drawsSprite(object)) continue;
        const std::string_view name = varString<"sprite">(object);
        if (name.empty() || name.size() > kSpriteNameCapacity) continue;
        TextureSet& set = spriteSet(state, renderer, text::toLower(name));
        // Failed loads end here; with no frames the clamp below would still pick frame 0, which
        // does not exist.
        if (set.frameCount() == 0) continue;
        const int64_t last = static_cast<int64_t>(set.frameCount()) - 1;
        // Out-of-range frames are held at the ends: with 5 frames, 9 gives 4 and -2 gives 0.
        const size_t frame = static_cast<size_t>(std::max<int64_t>(std::min<int64_t>(varInt<"frame">(object), last), 0));
        const upscale::Scaled scaled = upscale::texture(set, renderer, frame);
        const platform::Texture& texture = scaled.texture ? *scaled.texture : set.textures[frame];
        // The size comes from the set even when an upscaled texture is used, so upscaling does not
        // change the area covered.
        const TextureSize size = set.sizes[frame];
        const platform::FRect destination{static_cast<float>(varInt<"pos_x">(object)) - scroll.x,
                                          static_cast<float>(varInt<"pos_y">(object)) - scroll.y,
                                          static_cast<float>(size.width), static_cast<float>(size.height)};
        QM_TRY(sdlChecked(renderer.copy(texture, nullptr, &destination)));
    }
    return success();
}

} // namespace qm::view
