/*
 * Writes the raw 16-bit depth pictures named by anim objects into the layer's float depth keys.
 * placeDepthSprites walks the world's objects, filters them by host state and name, and asks
 * depthSprite for the cache entry, which reads and parses the file on a miss. placeDepthSprite
 * then clips one frame to the target and turns each value into a key by the depth mode. Where
 * pictures overlap, the later object in the list wins. The cache, owned by the caller, is the one
 * thing kept between calls.
 */
#include "level/layer/raster/depth_sprites.h"

#include "core/objects/host.h"
#include "core/world/world.h"
#include "loaders/store/asset_store.h"
#include "loaders/store/media_paths.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace qm::layer {
namespace {

// trunc(scroll) when it fits in 32 bits.
std::optional<int64_t> spriteScrollOrigin(float scroll)
{
    // Both bounds are exclusive. The test is written negated so that NaN fails it too, as casting
    // NaN to an integer is undefined.
    constexpr float kLimit = 2147483648.0f;  // 2^31
    if (!(scroll > -kLimit && scroll < kLimit)) return std::nullopt;
    return static_cast<int64_t>(scroll);
}

bool anchorsDepthSprite(const Object& object)
{
    if (!object.host || object.enabled == 0) return false;
    const HostKind kind = object.host->kind;
    if (kind != HostKind::Anim && kind != HostKind::ActiveAnim) return false;
    // Only the lowest bit of deleted counts here, and drawn must be exactly 1, not merely
    // non-zero.
    return (object.host->deleted & 1) == 0 && object.host->drawn == 1;
}

} // namespace

bool usableDepthSpriteName(std::string_view name)
{
    // The size limit also protects placeDepthSprites, which copies the name into an array of this
    // capacity without a further check.
    return !name.empty() && name.size() <= kDepthSpriteNameCapacity && name != "(null)";
}

const DepthSprite* depthSprite(DepthSpriteCache& cache, AssetStore* store, std::string_view levelName,
                               std::string_view lowerName)
{
    // A hit may be an entry that failed to load, so callers must test loaded. The level name is
    // not part of the key: one cache must serve one level.
    if (const auto found = cache.entries.find(lowerName); found != cache.entries.end())
        return &found->second;
    const std::optional<std::string> path = paths::depthSprite(levelName, lowerName, "spz");
    if (!path) return nullptr;
    DepthSprite sprite;
    if (store) {
        Result<std::vector<uint8_t>> bytes = store->readFile(*path);
        if (bytes) {
            sprite.bytes = std::move(bytes).value();
            Result<std::vector<SpriteFrame>> frames = spr1::parseFrames(sprite.bytes);
            if (frames && !frames->empty()) {
                // The frames point into sprite.bytes. Moving the sprite into the map keeps the
                // vector's heap block, so they stay valid; a copy would leave them pointing at the
                // old bytes.
                sprite.frames = std::move(frames).value();
                sprite.loaded = true;
            } else {
                sprite.bytes = {};
            }
        }
    }
    // Without a store an unloaded entry is cached as well. Map elements do not move on a rehash,
    // so the returned pointer holds until its entry is erased.
    return &cache.entries.emplace(std::string(lowerName), std::move(sprite)).first->second;
}

bool placeDepthSprite(const KeysTarget& target, const DepthMode& mode, const DepthSprite& sprite, int32_t frame,
                      int32_t posX, int32_t posY, float scrollX, float scrollY)
{
    if (mode.kind == DepthModeKind::None || !sprite.loaded || sprite.frames.empty()) return false;
    const int64_t count = static_cast<int64_t>(sprite.frames.size());
    // The remainder keeps the sign of frame: with 4 frames, -1 gives -1, and adding the count
    // makes it 3.
    int64_t index = int64_t{frame} % count;
    if (index < 0) index += count;
    const SpriteFrame& picture = sprite.frames[static_cast<size_t>(index)];
    if (!picture.raw) return false;
    const uint64_t width = picture.width;
    const uint64_t height = picture.height;
    // Two bytes a pixel follow the 4 bytes skipped below.
    if (picture.data.size() < width * height * 2 + 4) return false;
    // The last row needs only its width, not a full stride: width 10, height 3 and stride 16 need
    // 2 * 16 + 10 = 42 keys.
    if (target.stride < target.width ||
        (target.height > 0 && uint64_t{target.height - 1} * target.stride + target.width > target.keys.size()))
        return false;

    const std::optional<int64_t> originX = spriteScrollOrigin(scrollX);
    const std::optional<int64_t> originY = spriteScrollOrigin(scrollY);
    if (!originX || !originY) return false;
    const int64_t left = int64_t{posX} - *originX;
    const int64_t top = int64_t{posY} - *originY;
    // The frame's columns and rows that land on the layer.
    const int64_t firstColumn = std::clamp<int64_t>(-left, 0, static_cast<int64_t>(width));
    // Using firstColumn as the lower bound keeps the range from turning negative. With posX 100,
    // scroll 120.5, a 64-wide picture and a 320-wide layer, left is -20 and columns 20 to 63 are
    // drawn.
    const int64_t endColumn = std::clamp<int64_t>(int64_t{target.width} - left, firstColumn, static_cast<int64_t>(width));
    const int64_t firstRow = std::clamp<int64_t>(-top, 0, static_cast<int64_t>(height));
    const int64_t endRow = std::clamp<int64_t>(int64_t{target.height} - top, firstRow, static_cast<int64_t>(height));
    // A picture wholly off the layer still gives true; false is for input that cannot be used.
    if (firstColumn == endColumn || firstRow == endRow) return true;

    const uint8_t* data = picture.data.data() + 4;
    for (int64_t row = firstRow; row < endRow; ++row) {
        float* keys = target.keys.data() + static_cast<uint64_t>(top + row) * target.stride;
        const uint8_t* values = data + static_cast<uint64_t>(row) * width * 2;
        // The row is counted in the level picture, without the scroll, so a fixed-view key does
        // not change as the layer scrolls.
        const float pictureRow = static_cast<float>(int64_t{posY} + row);
        for (int64_t column = firstColumn; column < endColumn; ++column) {
            // Low byte first: 0x34, 0x12 gives 0x1234.
            const uint16_t raw = static_cast<uint16_t>(values[column * 2] | (values[column * 2 + 1] << 8));
            const float value = static_cast<float>(raw);
            keys[left + column] =
                mode.kind == DepthModeKind::FixedView ? fixedViewKey(mode, pictureRow, value) : cameraKey(mode, value);
        }
    }
    return true;
}

void placeDepthSprites(const KeysTarget& target, const DepthMode& mode, const World& world, AssetStore* store,
                       DepthSpriteCache& cache, float scrollX, float scrollY)
{
    if (mode.kind == DepthModeKind::None) return;
    for (const Object* object : world.runtime.objects) {
        if (!object || !anchorsDepthSprite(*object)) continue;
        const std::string_view name = varString<"depth_sprite">(*object);
        if (!usableDepthSpriteName(name)) continue;
        // Left unfilled; only the first name.size() characters are written and read.
        std::array<char, kDepthSpriteNameCapacity> lower;
        std::transform(name.begin(), name.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        const DepthSprite* sprite =
            depthSprite(cache, store, world.levelName, std::string_view(lower.data(), name.size()));
        if (!sprite || !sprite->loaded) continue;
        placeDepthSprite(target, mode, *sprite, varInt<"frame">(*object), varInt<"pos_x">(*object),
                         varInt<"pos_y">(*object), scrollX, scrollY);
    }
}

} // namespace qm::layer
