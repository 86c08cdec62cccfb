/*
 * Draws a dialog for choosing a count and tells which of its four areas a point falls in.
 * drawCountDialog binds the inventory state to the World, then paints the panel, the pressed area,
 * the item's icon, the count in atlas digits and last a text layer over the whole frame. One table
 * of boxes serves both the hit test and the place of the pressed picture, so the two stay
 * together. A missing picture or font skips its part, while a failed draw ends the call.
 */
#include "ui/dialogs/count_dialog.h"

#include "core/catalogue/text_map.h"
#include "core/objects/item_cards.h"
#include "core/world/world.h"
#include "level/view/upscale.h"
#include "loaders/textures/texture_set.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "rules/lookups/rules_state.h"
#include "ui/assets/icon_cache.h"
#include "ui/items/inventory_zones.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/icon_names.h"
#include "ui/text/picture_drawing.h"
#include "ui/text/text_layer.h"

#include <array>

namespace qm::ui {
namespace {

struct DialogArea {
    float left, right, top, bottom;
};

// A row's index is what countDialogArea returns, and index + 1 is the panel set's frame for that
// area held down, so reordering the rows changes both.
constexpr std::array<DialogArea, 4> kDialogAreas = {{
    {270.0f, 301.0f, 221.0f, 256.0f},
    {362.0f, 393.0f, 221.0f, 290.0f},
    {275.0f, 333.0f, 273.0f, 294.0f},
    {334.0f, 392.0f, 273.0f, 294.0f},
}};

constexpr float kDialogX = 260.0f;
constexpr float kDialogY = 140.0f;
constexpr float kDialogCentre = 334.0f;
constexpr float kIconCentreY = 182.0f;
constexpr float kDigitsY = 229.0f;
constexpr TextColour kDialogValueColour{210, 210, 192};
constexpr TextColour kDialogNameColour{255, 255, 255};
constexpr uint32_t kAcceptText = 512;
constexpr uint32_t kCountFrameWidth = 640;
constexpr uint32_t kFrameHeight = 480;
constexpr uint32_t kCancelText = 5;

Status dialogDrawn(bool drawn)
{
    if (drawn) return success();
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

// Halves in whole pixels, so 31 gives 15. The signed result lets a text wider than its room start
// at a negative x instead of wrapping round.
int64_t halfOf(uint32_t width) { return static_cast<int64_t>(width / 2); }

// The first pass sums the advances to centre the number, the second draws it. Both leave out
// glyphs that are not present, so the centring matches what is drawn: advances summing to 27 start
// the pen at 334 - 13 = 321.
Status drawDigits(TextureSet& atlas, const GlyphMetrics& metrics, platform::Renderer& renderer, std::string_view digits)
{
    int64_t advance = 0;
    for (const char digit : digits) {
        const GlyphMetric& glyph = metrics[static_cast<uint8_t>(digit)];
        if (glyph.present) advance += glyph.advance;
    }
    const upscale::Scaled scaled = upscale::texture(atlas, renderer, 1);
    if (scaled.texture == nullptr) return success();
    float pen = kDialogCentre - static_cast<float>(advance / 2);
    for (const char digit : digits) {
        const GlyphMetric& glyph = metrics[static_cast<uint8_t>(digit)];
        if (!glyph.present) continue;
        // The texture may be a scaled copy of the atlas, so the source is multiplied by its scale
        // while the target keeps the glyph's own size. At scale 2 a glyph at x 10 is read from 20.
        const platform::FRect from{static_cast<float>(glyph.x) * scaled.scale, static_cast<float>(glyph.y) * scaled.scale,
                                   static_cast<float>(glyph.width) * scaled.scale,
                                   static_cast<float>(glyph.height) * scaled.scale};
        const platform::FRect to{pen, kDigitsY, static_cast<float>(glyph.width), static_cast<float>(glyph.height)};
        QM_TRY(dialogDrawn(renderer.copy(*scaled.texture, &from, &to).ok()));
        pen += static_cast<float>(glyph.advance);
    }
    return success();
}

// Needs the dialog layer present and an item set; drawCountDialog checks both. The layer is
// cleared and written again on each call, so no text of an earlier count remains.
Status drawDialogTexts(const InventoryUi& inventory, platform::Renderer& renderer, World& world)
{
    const InventoryPictures& pictures = inventory.pictures;
    TextLayer layer{*pictures.dialogLayer.pixels, kCountFrameWidth, kFrameHeight, *pictures.dialogLayer.slot};
    layer.clear();
    const PixelView view = layer.view();
    if (const BitmapFont* name = pictures.nameFont) {
        const std::string_view shown = inventory::displayName(world.rules.catalogue(), *inventory.countDialog.item);
        drawShadowed(*name, view, static_cast<int64_t>(kDialogCentre) - halfOf(textWidth(*name, shown)), 197, shown,
                     kDialogNameColour);
    }
    if (const BitmapFont* font = pictures.interfaceFont) {
        const std::string most = countDigits(inventory.countDialog.maximum);
        const uint32_t width = textWidth(*font, most);
        // Starts one and a half widths left of 394: a 21 pixel number starts at 394 - 31 = 363 and
        // ends at 384.
        drawShadowed(*font, view, 394 - (int64_t{width} + halfOf(width)), 160, most, kDialogValueColour);
        const std::string_view accept = core::textMap::getOr(pictures.texts, kAcceptText, "Accept");
        drawShadowed(*font, view, 305 - halfOf(textWidth(*font, accept)), 279, accept, kDialogValueColour);
        const std::string_view cancel = core::textMap::getOr(pictures.texts, kCancelText, "Cancel");
        drawShadowed(*font, view, 365 - halfOf(textWidth(*font, cancel)), 279, cancel, kDialogValueColour);
    }
    QM_TRY_ASSIGN(platform::Texture * texture, refreshTexture(renderer, layer.slot, view));
    return dialogDrawn(renderer.copy(*texture, nullptr, nullptr).ok());
}

} // namespace

std::optional<uint8_t> countDialogArea(platform::FPoint point)
{
    std::optional<uint8_t> found;
    // The loop does not stop at a hit, which is what lets a later area win. The edges count as
    // inside.
    for (uint8_t area = 0; area < kDialogAreas.size(); ++area) {
        const DialogArea& box = kDialogAreas[area];
        if (point.x >= box.left && point.x <= box.right && point.y >= box.top && point.y <= box.bottom) found = area;
    }
    return found;
}

std::string countDigits(int32_t count) { return std::to_string(count < 0 ? 0 : count); }

Status drawCountDialog(InventoryUi& inventory, platform::Renderer& renderer, World& world, IconCache* icons,
                       platform::FPoint pointer)
{
    // Must come before the open test: a new World closes the dialog, and the item pointer below
    // belongs to the World it was opened in.
    inventoryScreen::bindToWorld(inventory, world);
    if (!inventory.countDialogOpen || inventory.countDialog.item == nullptr) return success();
    const InventoryPictures& pictures = inventory.pictures;
    if (TextureSet* set = pictures.countDialog) {
        QM_TRY(drawFrame(*set, renderer, 0, kDialogX, kDialogY));
        // The pressed pictures are frames 1 to 4, so a set with fewer frames shows the plain
        // panel.
        if (inventory.pressed && set->frameCount() > 4) {
            const std::optional<uint8_t> down = countDialogArea(inventory.pressPosition);
            // The press and the pointer must share an area, so dragging off lifts the button.
            // Pressed and held at (280, 230), area 0 draws frame 1 at (270, 221).
            if (down && down == countDialogArea(pointer)) {
                const DialogArea& box = kDialogAreas[*down];
                QM_TRY(drawFrame(*set, renderer, size_t{*down} + 1, box.left, box.top));
            }
        }
    }
    Object& item = *inventory.countDialog.item;
    if (icons != nullptr) {
        if (TextureSet* found = icons->get(iconName(item)); found != nullptr && found->frameCount() >= 2) {
            TextureSet& icon = *found;
            const TextureSize size = icon.sizes[1];
            QM_TRY(drawFrame(icon, renderer, 1, kDialogCentre - static_cast<float>(size.width / 2),
                             kIconCentreY - static_cast<float>(size.height / 2)));
        }
    }
    // drawDigits reads frame 1 of the atlas, hence the need for more than one frame.
    if (pictures.digits != nullptr && pictures.digitMetrics != nullptr && pictures.digits->frameCount() > 1)
        QM_TRY(drawDigits(*pictures.digits, *pictures.digitMetrics, renderer, countDigits(inventory.countDialog.count)));
    if (pictures.dialogLayer.present()) return drawDialogTexts(inventory, renderer, world);
    return success();
}

} // namespace qm::ui
