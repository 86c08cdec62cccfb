/*
 * Lays out and draws the box that describes an examined object and offers its actions as buttons.
 * actionDialogView gathers the rows, the description and the position without drawing;
 * drawActionDialog asks it for these, draws the frame pictures, then writes the texts into the
 * inventory's shared panel layer and shows that layer on top. The button hit test uses the same
 * position and row count as the drawing, so what is pressed matches what is seen.
 */
#include "ui/dialogs/action_dialog.h"

#include "core/objects/host.h"
#include "core/objects/item_cards.h"
#include "core/world/world.h"
#include "loaders/textures/texture_set.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/items/action_labels.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/picture_drawing.h"
#include "ui/text/text_layer.h"

#include <cmath>
#include <optional>
#include <string>

namespace qm::ui {
namespace {

constexpr uint32_t kActionLayerWidth = 640;
constexpr uint32_t kActionLayerHeight = 480;
constexpr float kActionRowPitch = 30.0f;
// Places in the `actions` set. The box's middle cycles through images 1 to 3, and the pressed
// image is the only one of these the dialog can do without.
constexpr size_t kActionTopImage = 0;
constexpr size_t kActionFirstStrip = 1;
constexpr size_t kActionBottomImage = 5;
constexpr size_t kActionButtonImage = 6;
constexpr size_t kActionPressedImage = 7;
constexpr uint32_t kActionTextWidth = 140;
constexpr TextColour kActionValueColour{210, 210, 192};
constexpr TextColour kActionLabelColour{177, 177, 149};

// Without a font the widths are all 0, so the layout can still be asked for.
GlyphWidths widthsOf(const BitmapFont* font)
{
    GlyphWidths widths{};
    if (font == nullptr) return widths;
    for (size_t code = 0; code < widths.size(); ++code)
        if (font->glyphs[code].present) widths[code] = font->glyphs[code].width;
    return widths;
}

// The selected hero's rectangle on the level picture, when it is an actor that has one.
std::optional<HeroRect> selectedHeroRect(World& world)
{
    if (world.selectedHero.empty()) return std::nullopt;
    const Object* hero = world.runtime.findObject(world.selectedHero);
    if (hero == nullptr || hero->host == nullptr || hero->host->kind != HostKind::Actor ||
        hero->host->screenBox.valid == 0)
        return std::nullopt;
    const ScreenBox& box = hero->host->screenBox;
    // The second value is a width, not the right edge: a box from 100 to 140 gives {100, 40}.
    return HeroRect{box.x0, box.x1 - box.x0};
}

Status actionDrawn(Status status)
{
    // Only SDL failures are logged, straight away while SDL still holds the message; the status
    // goes on to the caller unchanged.
    if (!status && status.error() == Error::Sdl) log::sdlError(platform::lastError());
    return status;
}

std::string rowLabel(World& world, const InventoryPictures& pictures, const DialogRow& row, uint32_t rows)
{
    switch (row.kind) {
    case DialogRowKind::Close: return std::string(closeLabel(pictures.texts, rows));
    case DialogRowKind::UseItem:
        return useLabel(pictures.texts,
                        row.item != nullptr ? inventory::displayName(world.rules.catalogue(), *row.item) : "");
    case DialogRowKind::Action: return std::string(actionLabel(world.rules, pictures.texts, row.code));
    }
    return {};
}

void writeActionTexts(TextLayer& layer, World& world, const InventoryPictures& pictures, const ActionDialogView& view)
{
    // The layer's pixels belong to the inventory's panel layer, so what was in them is wiped here.
    // Both fonts are dereferenced below, and the caller has to check them first.
    layer.clear();
    const auto x = static_cast<float>(view.layout.x);
    const auto y = static_cast<float>(view.layout.y);
    const auto bottom = static_cast<int64_t>(std::trunc(view.buttonsTop));
    // The shadow goes first, one pixel right and down, so the text covers it: with the box at
    // (100, 50) the text starts at (109, 64) and its shadow at (110, 65). Its lower limit moves by
    // one as well, to keep step with the text.
    drawWrapped(layer.view(), *pictures.nameFont, static_cast<int64_t>(std::trunc(x + 9.0f)) + 1,
                static_cast<int64_t>(std::trunc(y + 14.0f)) + 1, view.description, kTextShadowColour,
                kActionTextWidth, bottom + 1);
    drawWrapped(layer.view(), *pictures.nameFont, static_cast<int64_t>(x + 9.0f), static_cast<int64_t>(y + 14.0f),
                view.description, kActionValueColour, kActionTextWidth, bottom);
    for (uint32_t at = 0; at < view.rows.count; ++at) {
        const std::string label = rowLabel(world, pictures, view.rows.rows[at], view.rows.count);
        // Centres the label on x + 79: with x = 100, a label 50 wide starts at 179 - 25 = 154.
        const int64_t left = static_cast<int64_t>(std::trunc(x + 79.0f)) -
                             static_cast<int64_t>(textWidth(*pictures.interfaceFont, label) / 2);
        const float top = view.buttonsTop + kActionRowPitch * static_cast<float>(at) + 11.0f;
        drawShadowed(*pictures.interfaceFont, layer.view(), left, static_cast<int64_t>(top), label,
                     kActionLabelColour);
    }
}

} // namespace

// Returns false with `out` untouched while the menu is closed or has no target.
bool actionDialogView(InventoryUi& inventory, World& world, const DescriptionMaps& descriptions, float scrollX,
                      ActionDialogView& out)
{
    Object* target = world.examineMenu.target;
    if (world.examineMenu.open == 0 || target == nullptr) return false;
    itemDialogInfo(world, *target, out.rows);
    out.description = itemDescription(descriptions, *target);
    const BitmapFont* font = inventory.pictures.nameFont;
    const GlyphWidths widths = widthsOf(font);
    const auto lineHeight = static_cast<int32_t>(font != nullptr ? font->lineHeight : 0);
    out.layout = itemDescriptionLayout(out.description, widths, lineHeight, static_cast<int32_t>(out.rows.count),
                                       *target, selectedHeroRect(world), scrollX, inventory.actionDialog);
    // The buttons start right at the lower end of the description box, so a longer description
    // pushes them down.
    out.buttonsTop = static_cast<float>(out.layout.y) + static_cast<float>(out.layout.height);
    return true;
}

Status drawActionDialog(InventoryUi& inventory, platform::Renderer& renderer, World& world,
                        const DescriptionMaps& descriptions, platform::FPoint pointer, float scrollX)
{
    const InventoryPictures& pictures = inventory.pictures;
    // Images 0 to 6 must exist, so a set of fewer than seven frames draws nothing, which counts as
    // success.
    if (pictures.actions == nullptr || pictures.actions->frameCount() <= kActionButtonImage) return success();
    ActionDialogView view;
    if (!actionDialogView(inventory, world, descriptions, scrollX, view)) return success();
    TextureSet& set = *pictures.actions;
    const auto x = static_cast<float>(view.layout.x);
    const auto y = static_cast<float>(view.layout.y);
    QM_TRY(actionDrawn(drawFrame(set, renderer, kActionTopImage, x, y)));
    const ActionBoxStrips strips = actionBoxStrips(static_cast<float>(view.layout.height));
    // Strips repeat images 1, 2 and 3 every 10 pixels from 9 below the top: five strips use 1, 2,
    // 3, 1, 2.
    for (uint32_t strip = 0; strip < strips.count; ++strip)
        QM_TRY(actionDrawn(drawFrame(set, renderer, kActionFirstStrip + strip % 3, x,
                                     y + 9.0f + 10.0f * static_cast<float>(strip))));
    QM_TRY(actionDrawn(drawFrame(set, renderer, kActionBottomImage, x, y + strips.bottom)));
    const std::optional<uint32_t> under = actionRowAt(x, view.buttonsTop, view.rows.count, pointer);
    const std::optional<uint32_t> pressedAt =
        inventory.pressed ? actionRowAt(x, view.buttonsTop, view.rows.count, inventory.pressPosition) : std::nullopt;
    for (uint32_t row = 0; row < view.rows.count; ++row) {
        const float top = view.buttonsTop + kActionRowPitch * static_cast<float>(row);
        QM_TRY(actionDrawn(drawFrame(set, renderer, kActionButtonImage, x, top)));
        // A row shows as pressed only while the press began on it and the pointer is still over
        // it; sliding off shows the plain button again. The pressed image lies over the plain one,
        // 6 right and 8 down.
        if (under && pressedAt && *under == row && *pressedAt == row && set.frameCount() > kActionPressedImage)
            QM_TRY(actionDrawn(drawFrame(set, renderer, kActionPressedImage, x + 6.0f, top + 8.0f)));
    }
    // Without the layer or either font the box and its buttons remain, just without words.
    if (!pictures.panelLayer.present() || pictures.nameFont == nullptr || pictures.interfaceFont == nullptr)
        return success();
    TextLayer layer{*pictures.panelLayer.pixels, kActionLayerWidth, kActionLayerHeight, *pictures.panelLayer.slot};
    writeActionTexts(layer, world, pictures, view);
    // Shown last, because the texts have to lie over the frame and button pictures drawn above.
    return drawLayerOverFrame(renderer, layer);
}

} // namespace qm::ui
