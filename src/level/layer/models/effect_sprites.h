// The effect sprites as the layer rasterises them: each frame's picture in
// memory (the renderer's textures cannot be sampled by the raster jobs) and
// the sprite's blend index. Loaded once per name and kept with the level's
// layer state; a sprite that cannot be loaded is kept as missing.
#pragma once

#include "loaders/graphics/rgba_image.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {
class ModelCache;
class TextureCache;
}

namespace qm::layer {

struct EffectSprite {
    std::vector<RgbaImage> frames;  // the frames that loaded, in display order
    uint8_t blendIndex = 0;         // the low three bits are used
};

class EffectSprites {
public:
    // The sprite of the name (ASCII case-insensitive, 1 to 64 bytes), none
    // when it has no frame that loads; without a texture cache every sprite
    // is missing. Not thread-safe: the main thread asks while it gathers.
    const EffectSprite* get(std::string_view name, ModelCache& models, TextureCache* textures);

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, EffectSprite, NameHash, std::equal_to<>> entries_;
    std::string key_;  // the lowered name of the last look-up, reused
};

} // namespace qm::layer
