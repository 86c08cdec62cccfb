// What the pointer carries in play and the menu a click on an area with
// several actions opens. The App keeps both with its play state; the input
// sets them, the play view and the pointer drawing read them.
#pragma once

#include "platform/sdl/draw_types.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {
struct Object;
}

namespace qm::ui {

struct PlayCursor {
    Object* useItem = nullptr;   // chosen for a use: medicine on a hero or tile, an item on an object
    Object* heldItem = nullptr;  // held for giving to a hero
    uint8_t pushMode = 0;        // the next battle tile click pushes
    uint8_t aimMode = 0;         // battle clicks attack an aim tile instead of walking
};

inline constexpr uint32_t kActionMenuRows = 4;

struct ActionMenuRow {
    std::string_view name;  // the action table's, borrowed from the rules
    uint8_t action = 0;     // 0 for "action", n for "action<n>"
};

// Rows are 14 pixels high from the point's y; a row is picked between the
// point's x + 8 and x + 78. The point is a level picture point.
struct ActionMenu {
    uint8_t open = 0;
    platform::FPoint at;
    std::array<ActionMenuRow, kActionMenuRows> rows{};
    uint8_t rowCount = 0;
};

} // namespace qm::ui
