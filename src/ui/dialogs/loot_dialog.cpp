/*
 * Lays out and draws a panel with one row per entry of a container and three buttons below, and
 * tells which button a point is on. lootLayout derives the place from an anchor, the scroll and
 * the number of entries; lootButtonAt works on that result, so a click has to be tested with the
 * same inputs as the drawing. Pictures go straight to the renderer, while names and labels gather
 * in a text layer that is laid over them at the end.
 */
#include "ui/dialogs/loot_dialog.h"

#include "core/camera/object_anchor.h"
#include "core/catalogue/text_map.h"
#include "core/objects/container_items.h"
#include "core/objects/item_cards.h"
#include "core/world/world.h"
#include "loaders/textures/texture_set.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/assets/icon_cache.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/icon_names.h"
#include "ui/text/picture_drawing.h"
#include "ui/text/text_layer.h"

#include <cmath>

namespace qm::ui {
namespace {

constexpr uint32_t kLootLayerWidth = 640;
constexpr uint32_t kLootLayerHeight = 480;
constexpr float kLootFrameBottom = 480.0f;
constexpr TextColour kLootValueColour{210, 210, 192};
constexpr size_t kLootRowImage = 0;
constexpr size_t kLootButtonImage = 1;
constexpr size_t kLootPressedImage = 2;
constexpr size_t kLootTickImage = 3;
constexpr uint32_t kLootButtonCount = 3;

// The lower edge is left out, so lootButtonAt cannot return 3, a button that does not exist. The
// left and right edges both count as inside.
bool inLootBand(const LootLayout& layout, platform::FPoint point)
{
    return point.x >= layout.left && point.x <= layout.left + kLootPanelWidth && point.y >= layout.buttons &&
           point.y < layout.buttons + kLootButtonHeight * kLootButtonCount;
}

// Logs an Sdl error and hands the status on unchanged, so it can wrap a draw inside QM_TRY; other
// errors pass without a log line.
Status lootDrawn(Status status)
{
    if (!status && status.error() == Error::Sdl) log::sdlError(platform::lastError());
    return status;
}

// The picture centred in a box, offsets truncated; the tick keeps its fractions.
Status drawLootIcon(TextureSet& icon, platform::Renderer& renderer, float left, float top)
{
    if (icon.frameCount() < 2 || icon.sizes.size() < 2) return success();
    const TextureSize size = icon.sizes[1];
    // An icon of 40 × 40 in the 93 × 52 box is moved by 26 and 6. One larger than the box gets a
    // negative offset and sticks out evenly on both sides.
    return drawShadowed(icon, renderer, 1, left + std::trunc((93.0f - static_cast<float>(size.width)) / 2.0f),
                        top + std::trunc((52.0f - static_cast<float>(size.height)) / 2.0f));
}

} // namespace

LootLayout lootLayout(float anchorX, float scrollX, uint32_t entries)
{
    const float u = anchorX - scrollX;
    LootLayout layout;
    // The panel stands 60 to the right of an anchor in the frame's left half and 60 to the left of
    // one in the right half, so it opens towards the roomier side. Anchor 500 with scroll 300
    // gives u = 200 and left 260.
    layout.left = std::trunc(u <= 320.0f ? u + 60.0f : u - kLootPanelWidth - 60.0f);
    const int64_t rows = static_cast<int64_t>(entries) * static_cast<int64_t>(kLootRowHeight);
    // Centres the rows within 350 units: rows of 150 in all give top 100 and buttons 250. The sum
    // is signed, so a list taller than 350 gives a negative top instead of wrapping.
    layout.top = static_cast<float>((350 - rows) / 2);
    layout.buttons = layout.top + static_cast<float>(rows);
    // Rows and buttons move up together, so the buttons stay within the frame and a long list runs
    // off its top instead. Buttons ending at 500 move both up by 20.
    const float excess = layout.buttons + kLootButtonHeight * kLootButtonCount - kLootFrameBottom;
    if (excess > 0.0f) {
        layout.top -= excess;
        layout.buttons -= excess;
    }
    return layout;
}

std::optional<uint8_t> lootButtonAt(const LootLayout& layout, platform::FPoint point)
{
    if (!inLootBand(layout, point)) return std::nullopt;
    // The band test above keeps the quotient from 0 to below 3; a point one and a half button
    // heights down gives 1.
    return static_cast<uint8_t>(std::trunc((point.y - layout.buttons) / kLootButtonHeight));
}

// A selection of 5 ticks entries 0 and 2. The remainder keeps the shift below 32, beyond which it
// would be undefined, so entry 33 reads the same bit as entry 1.
bool lootEntryTicked(uint32_t selection, uint32_t bit) { return (selection >> (bit % 32)) & 1u; }

// The box is asked first, then the hero; a holder that is null or has no anchor passes the choice
// on, and 320 is used when neither gives one. The scroll is not yet taken off, as lootLayout does
// that.
float lootAnchorX(const World& world)
{
    for (const Object* holder : {world.containerWindow.box, world.containerWindow.hero}) {
        if (holder == nullptr) continue;
        if (const std::optional<PicturePoint> anchor = camera::objectAnchor(world, *holder)) return anchor->x;
    }
    return 320.0f;
}

Status drawLootDialog(InventoryUi& inventory, platform::Renderer& renderer, World& world, IconCache* icons,
                      platform::FPoint pointer, float scrollX)
{
    const InventoryPictures& pictures = inventory.pictures;
    // The tick has the highest image index used, so this one test covers the row, button and
    // pressed pictures too.
    if (world.containerWindowOpen == 0 || world.containerWindow.box == nullptr || pictures.loot == nullptr ||
        pictures.loot->frameCount() <= kLootTickImage)
        return success();
    TextureSet& set = *pictures.loot;
    inventory::ContainerRows rows;
    const uint32_t entries = inventory::containerItems(world.runtime, *world.containerWindow.box, rows);
    const LootLayout layout = lootLayout(lootAnchorX(world), scrollX, entries);
    // The layer is used only with both fonts at hand; otherwise the panel is drawn without any
    // text, and the font pointers are not touched below.
    const bool layerReady = pictures.panelLayer.present() && pictures.nameFont != nullptr &&
                            pictures.interfaceFont != nullptr;
    std::optional<TextLayer> layer;
    if (layerReady) {
        layer.emplace(TextLayer{*pictures.panelLayer.pixels, kLootLayerWidth, kLootLayerHeight,
                                *pictures.panelLayer.slot});
        layer->clear();
    }
    for (uint32_t entry = 0; entry < entries; ++entry) {
        const float rowTop = layout.top + kLootRowHeight * static_cast<float>(entry);
        QM_TRY(lootDrawn(drawFrame(set, renderer, kLootRowImage, layout.left, rowTop)));
        if (lootEntryTicked(inventory.lootSelection, entry) && set.sizes.size() > kLootTickImage) {
            const TextureSize tick = set.sizes[kLootTickImage];
            // Centres the tick in a 19 × 20 field at (12, 24) of the row: a tick of 15 × 14 lands
            // at (14, 27).
            QM_TRY(lootDrawn(drawFrame(set, renderer, kLootTickImage,
                                       layout.left + 12.0f + (19.0f - static_cast<float>(tick.width)) / 2.0f,
                                       rowTop + 24.0f + (20.0f - static_cast<float>(tick.height)) / 2.0f)));
        }
        const Object* item = rows[entry].objects[0];
        // The row's first object stands for the entry. Without one the row keeps its background
        // and tick but has no icon or name.
        if (item == nullptr) continue;
        if (icons != nullptr)
            if (TextureSet* icon = icons->get(iconName(*item)))
                QM_TRY(lootDrawn(drawLootIcon(*icon, renderer, layout.left + 47.0f, rowTop + 8.0f)));
        if (layer) {
            const std::string_view name = inventory::displayName(world.rules.catalogue(), *item);
            // Centres the name on left + 79, halving its width in whole pixels: a name 61 wide
            // starts at left + 49.
            const int64_t x = static_cast<int64_t>(std::trunc(layout.left + 79.0f)) -
                              static_cast<int64_t>(textWidth(*pictures.nameFont, name) / 2);
            drawShadowed(*pictures.nameFont, layer->view(), x, static_cast<int64_t>(rowTop + 50.0f), name,
                         kLootValueColour);
        }
    }
    const std::optional<uint8_t> under = lootButtonAt(layout, pointer);
    const std::optional<uint8_t> pressedAt =
        inventory.pressed ? lootButtonAt(layout, inventory.pressPosition) : std::nullopt;
    // The order is that of the numbers lootButtonAt returns. Each pair holds a text map key and
    // the words used when the map has no such text.
    constexpr std::array<std::pair<uint32_t, std::string_view>, kLootButtonCount> kLabels{
        {{8, "Take All"}, {9, "Take Selected"}, {5, "Cancel"}}};
    for (uint32_t button = 0; button < kLootButtonCount; ++button) {
        const float top = layout.buttons + kLootButtonHeight * static_cast<float>(button);
        QM_TRY(lootDrawn(drawFrame(set, renderer, kLootButtonImage, layout.left, top)));
        // The press must have begun on the button the pointer is still over. The pressed picture
        // goes over the plain one, not in its place.
        if (under && pressedAt && *under == button && *pressedAt == button)
            QM_TRY(lootDrawn(drawFrame(set, renderer, kLootPressedImage, layout.left, top)));
        if (layer) {
            const std::string_view label = core::textMap::getOr(pictures.texts, kLabels[button].first,
                                                                kLabels[button].second);
            const int64_t x = static_cast<int64_t>(std::trunc(layout.left + 79.0f)) -
                              static_cast<int64_t>(textWidth(*pictures.interfaceFont, label) / 2);
            drawShadowed(*pictures.interfaceFont, layer->view(), x, static_cast<int64_t>(top + 11.0f), label,
                         kLootValueColour);
        }
    }
    if (!layer) return success();
    // Comes last so that the names and labels lie above the rows, icons and buttons already drawn.
    return drawLayerOverFrame(renderer, *layer);
}

} // namespace qm::ui
