// What the HUD's and the inventory's screens make and keep while they run:
// caches of sprite sets and textures, and the sliding panels they start
// from. Loading leaves them at their start values; the screens give them
// their use.
#pragma once

#include "loaders/textures/texture_set.h"
#include "platform/sdl/texture.h"
#include "ui/state/panel_slides.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm::ui {

// Sprite sets loaded by name on first use.
using SpriteSetCache = std::unordered_map<std::string, TextureSet>;

// Deinits every set of the cache, then frees its names and storage.
void releaseSetCache(SpriteSetCache& cache);

// One cached label: its key, its picture and the use count it was last drawn at.
struct CachedTextureSlot {
    uint64_t key = 0;
    std::optional<platform::Texture> texture;
    uint64_t tag = 0;
    bool present = false;
};

inline constexpr size_t kCachedTextureSlots = 96;

// Where the cached labels' keys lie among the slots: open addressing over a
// key's low bits, each entry a slot index + 1 (0 empty, kGone given up).
// Every entry found is checked against its slot, so slots cleared elsewhere
// only make it stale, never wrong.
//
// Beside it, the short texts last found, each with its key and slot, placed
// by a cheap mix of its bytes: a label drawn again every frame is found
// without its key being hashed. An entry is only taken while its slot still
// holds its key.
struct RecentLabel {
    uint64_t head = 0;  // the text's bytes as two words that cover them all
    uint64_t tail = 0;
    uint64_t look = 0;  // its length, colour, shadow, font role and line height
    uint64_t key = 0;
    uint8_t slot = 0;   // the slot's index + 1; 0 none
};

struct LabelIndex {
    static constexpr uint8_t kGone = 0xFF;
    std::array<uint8_t, 256> entries{};
    uint16_t used = 0;  // entries not empty, given-up ones included
    uint64_t uses = 0;  // raised on every label look-up
    std::array<RecentLabel, 64> recent{};
};

// The label cache: its slots, their index and the pixels a new label is
// drawn into before its upload, kept from one label to the next.
struct LabelSlots {
    std::array<CachedTextureSlot, kCachedTextureSlots> slots;
    LabelIndex index;
    std::vector<uint8_t> picture;
};

// Its textures must go before their renderer; the owner frees them in its
// own order.
struct UiRuntime {
    SpriteSetCache setCache;
    LabelSlots labels;
    std::optional<platform::Texture> firstTexture; // the game-over picture, dropped with the game
    std::optional<platform::Texture> secondTexture;
    PanelSlide skillsPanel;
    std::array<BattleMenuSlide, 2> statsPanels; // kPlayViewStats, kInventoryStats
    std::array<uint16_t, 2> counters{};
};

// When the game unloads: the stats panels closed at their start values,
// the two counters cleared and the cached picture destroyed.
void resetAfterUnload(UiRuntime& runtime);

struct SpriteStoreRuntime {
    std::optional<platform::Texture> firstTexture;
    std::optional<platform::Texture> secondTexture;
    SpriteSetCache setCache;
};

} // namespace qm::ui
