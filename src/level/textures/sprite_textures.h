// The effect sprites as renderer textures, one per frame, with the blend mode
// of the sprite's blend index; and the view's named textures ("sel.3df" and
// the others) by file name. Both are loaded once and kept as long as the
// renderer; a failure is kept too.
#pragma once

#include "core/world/world_services.h"
#include "level/textures/sprite_atlas.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

class ModelCache;
class TextureCache;

struct SpriteTextureEntry {
    std::vector<platform::Texture*> textures;  // owned by the SpriteTextures record
    uint8_t blendIndex = 0;                    // 0..7
    bool ok = false;
    // Every frame in one texture (sprite_atlas.h), in the sprite's blend
    // mode, with each frame's cell; none for a sprite of one frame or when
    // the frames do not fit a texture.
    platform::Texture* atlas = nullptr;
    std::vector<AtlasCell> cells;
};

// The blend mode of a sprite's blend index (the low 3 bits): 0 none,
// 1 additive, 2 blend, 3 darken, 4 screen, 5 multiply, 6 screen, 7 additive.
platform::BlendMode spriteBlendMode(uint8_t blendIndex);

class SpriteTextures final : public SpriteFrames {
public:
    SpriteTextures(platform::Renderer& renderer, ModelCache& models, TextureCache& textures);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // The sprite's frame textures (ASCII case-insensitive name), missing
    // frames left out; the empty entry for a name of 0 or over 64 bytes, a
    // missing sprite, one whose every frame is missing, or one whose texture
    // SDL refused (logged "SDL: ..."; never tried again).
    const SpriteTextureEntry& get(std::string_view name);
    // "textures/" + name through the single-level loader, linear; none when
    // missing (kept) or when the path does not fit (not kept).
    platform::Texture* namedTexture(std::string_view name);
    // The frames `get` gives the sprite: 0 for the empty entry.
    uint32_t frameCount(std::string_view sprite) override;

    ModelCache& models() { return *models_; }
    TextureCache& textures() { return *textures_; }
    platform::Renderer& renderer() { return *renderer_; }

    // Every texture, before the renderer goes.
    void releaseTextures();

private:
    SpriteTextureEntry load(std::string_view name);
    void addAtlas(SpriteTextureEntry& entry, std::span<const RgbaImage> frames);

    platform::Renderer* renderer_;
    ModelCache* models_;
    TextureCache* textures_;
    std::vector<std::unique_ptr<platform::Texture>> owned_;
    std::unordered_map<std::string, SpriteTextureEntry> entries_;
    std::unordered_map<std::string, platform::Texture*> named_;
    SpriteTextureEntry empty_;
};

} // namespace qm
