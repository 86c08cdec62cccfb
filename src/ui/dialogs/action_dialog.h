// The object action dialog of the examine menu: the box with the object's
// description, then a button per row (its actions, the items that may be
// used on it, and the closing button). Its layout is shared with the clicks.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/items/item_description.h"
#include "ui/items/item_description_layout.h"
#include "ui/items/item_dialog_info.h"
#include "ui/state/inventory_ui.h"

#include <string_view>

namespace qm {
struct World;
}

namespace qm::ui {

struct ActionDialogView {
    DialogRows rows;
    DescriptionLayout layout;
    std::string_view description;
    float buttonsTop = 0.0f;  // the first button's top: the box's y plus the description height
};

// The rows and the layout of the open examine menu's dialog, measured with
// the record's name font; false while no examine menu is open.
bool actionDialogView(InventoryUi& inventory, World& world, const DescriptionMaps& descriptions, float scrollX,
                      ActionDialogView& out);

// Nothing unless the examine menu is open and the record's action set has
// more than 6 images. Errors: Sdl, logged; those of the layer's upload.
Status drawActionDialog(InventoryUi& inventory, platform::Renderer& renderer, World& world,
                        const DescriptionMaps& descriptions, platform::FPoint pointer, float scrollX);

} // namespace qm::ui
