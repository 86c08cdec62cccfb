// Depth sprites: 16-bit depth pictures ("spz", stored raw) that anim objects
// place over the background's depth keys, for scenery that changes, such as
// an opened door. Read and parsed once per level and name.
#pragma once

#include "level/layer/raster/depth_keys.h"
#include "loaders/graphics/sprite.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {
class AssetStore;
struct World;
}

namespace qm::layer {

// A failed load stays as an entry that is not loaded, so it is not retried.
struct DepthSprite {
    std::vector<uint8_t> bytes;
    std::vector<SpriteFrame> frames;  // point into bytes
    bool loaded = false;
};

// By the lower-cased sprite name; looked up by a view of the name, so a
// frame that finds its sprites allocates nothing.
struct DepthSpriteCache {
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, DepthSprite, NameHash, std::equal_to<>> entries;
};

// The depth records that live as long as the play state (a rebuild of the
// layer's target keeps them): the level's calibration and its depth sprites.
struct DepthState {
    DepthCalibration calibration;
    DepthSpriteCache sprites;
};

// The names an object's "depth_sprite" may hold: 1 to 108 bytes, not "(null)".
inline constexpr size_t kDepthSpriteNameCapacity = 108;
bool usableDepthSpriteName(std::string_view name);

// The cached entry of a lower-cased name, read on a miss from
// "levels/<level>/sprites/<name>.spz"; none when that path cannot be made.
const DepthSprite* depthSprite(DepthSpriteCache& cache, AssetStore* store, std::string_view levelName,
                               std::string_view lowerName);

// Frame `frame` (modulo the frame count) with its top-left corner at the
// level-picture place (posX, posY) overwrites the keys under it. Skipped in
// depth mode none, for a frame not stored raw or shorter than its size, and
// for a scroll beyond 32 bits. Gives whether it wrote.
bool placeDepthSprite(const KeysTarget& target, const DepthMode& mode, const DepthSprite& sprite, int32_t frame,
                      int32_t posX, int32_t posY, float scrollX, float scrollY);

// Every visible anim of the World with a depth sprite, in list order.
void placeDepthSprites(const KeysTarget& target, const DepthMode& mode, const World& world, AssetStore* store,
                       DepthSpriteCache& cache, float scrollX, float scrollY);

} // namespace qm::layer
