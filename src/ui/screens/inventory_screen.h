// The inventory screen: one hero's party row, hand and armour slots, the
// backpack list of the chosen tab with its scroll bar, the details of the
// item shown, the hero's stats panel and the two buttons; over it the
// dragged item, the count dialog and the label of what lies under the
// pointer. The clicks share its zones (`inventoryScreen::hitTest`).
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/items/item_description.h"
#include "ui/state/inventory_ui.h"
#include "ui/state/panel_slides.h"
#include "ui/text/label_cache.h"
#include "ui/text/label_key.h"

#include <optional>

namespace qm {
struct Object;
struct TextureSet;
struct World;
}

namespace qm::ui {

class IconCache;
struct UiResources;

// What the screen draws with besides the record's pictures. Without
// `resources` there is no stats panel, scroll bar or pointer label.
struct InventoryScreenParts {
    UiResources* resources = nullptr;
    IconCache* icons = nullptr;             // none: no icons or portraits
    TextureSet* scrollBar = nullptr;        // the list's thumb and arrows
    // The screen's own stats panel slide, set up for the hero shown whenever
    // it shows another (none: no stats panel).
    BattleMenuSlide* statsPanel = nullptr;
    UiRuntime* labels = nullptr;            // the pointer label's cached pictures
    LabelFont labelFont;
    DescriptionMaps descriptions;
};

// "20 %" for 80, "-20 %" for 120, "0 %" for 100: how much of a hit the
// armour class still takes.
std::string armourPercent(int32_t value);

// Errors: Sdl (logged), and those of the panel, scroll bar, icons, layer
// uploads, count dialog and pointer label, each ending the drawing.
Status drawInventoryScreen(InventoryUi& inventory, platform::Renderer& renderer, World& world,
                           const InventoryScreenParts& parts, platform::FPoint pointer);

} // namespace qm::ui
