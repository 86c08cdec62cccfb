// The inventory screen as the input sees it: whether it and its count dialog
// are open, the press that may start dragging an item, and the scroll of its
// list and of the loot list. The screens that draw them add what they keep.
#pragma once

#include "platform/sdl/draw_types.h"

#include <cstdint>

namespace qm::ui {

struct InventoryUi {
    bool screenOpen = false;
    bool countDialogOpen = false;
    bool pressed = false;            // the left button went down over the screen
    platform::FPoint pressPosition;  // where it went down
    uint32_t listScroll = 0;
    bool scrollBarDragged = false;
    uint32_t lootScroll = 0;
};

} // namespace qm::ui
