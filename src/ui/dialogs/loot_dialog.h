// The loot dialog beside an opened container: a row per thing it holds
// (its picture, name and tick), then the "Take All", "Take Selected" and
// "Cancel" buttons. Its layout is shared with the clicks on it.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/state/inventory_ui.h"

#include <cstdint>
#include <optional>

namespace qm {
struct World;
}

namespace qm::ui {

class IconCache;

inline constexpr float kLootRowHeight = 68.0f;
inline constexpr float kLootButtonHeight = 30.0f;
inline constexpr float kLootPanelWidth = 158.0f;

// The panel's left edge, its first row's top and its first button's top.
// A panel whose buttons would end below the frame moves up by the excess,
// so that its buttons can always be reached.
struct LootLayout {
    float left = 0.0f;
    float top = 0.0f;
    float buttons = 0.0f;
};
LootLayout lootLayout(float anchorX, float scrollX, uint32_t entries);

// Button 0 (take all), 1 (take selected) or 2 (cancel) under a point.
std::optional<uint8_t> lootButtonAt(const LootLayout& layout, platform::FPoint point);

// Whether the entry of selection bit `bit` is ticked: bits wrap at 32.
bool lootEntryTicked(uint32_t selection, uint32_t bit);

// The container's anchor x: its own, else the hero's who opened it, else 320.
float lootAnchorX(const World& world);

// Nothing unless the World's container window is open and the record has a
// loot set of at least 4 images. Errors: Sdl, logged; those of the icons
// and the layer's upload.
Status drawLootDialog(InventoryUi& inventory, platform::Renderer& renderer, World& world, IconCache* icons,
                      platform::FPoint pointer, float scrollX);

} // namespace qm::ui
