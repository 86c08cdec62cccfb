// What the HUD's and the inventory's screens make and keep while they run:
// caches of sprite sets and textures, and the message states they start
// from. Loading leaves them at their start values; the screens give them
// their use.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/sdl/texture.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace qm::ui {

// Sprite sets loaded by name on first use.
using SpriteSetCache = std::unordered_map<std::string, TextureSet>;

// Deinits every set of the cache, then frees its names and storage.
void releaseSetCache(SpriteSetCache& cache);

struct CachedTextureSlot {
    uint32_t key = 0;
    std::optional<platform::Texture> texture;
    uint32_t tag = 0;
    bool present = false;
};

// A message line's text, its counters and its motion.
struct MessageState {
    std::string text;
    std::array<uint32_t, 2> counters{};
    std::array<float, 6> motion{};
    bool visible = false;
};

// The two start states: the notice line, then the two sliding messages.
MessageState noticeStart();
MessageState slidingMessageStart();

inline constexpr size_t kCachedTextureSlots = 96;

// Its textures must go before their renderer; the owner frees them in its
// own order.
struct UiRuntime {
    SpriteSetCache setCache;
    std::array<CachedTextureSlot, kCachedTextureSlots> slots;
    std::optional<platform::Texture> firstTexture;
    std::optional<platform::Texture> secondTexture;
    std::array<MessageState, 3> messages{noticeStart(), slidingMessageStart(), slidingMessageStart()};
};

struct SpriteStoreRuntime {
    std::optional<platform::Texture> firstTexture;
    std::optional<platform::Texture> secondTexture;
    SpriteSetCache setCache;
};

} // namespace qm::ui
