// What the player's clicks on items and areas leave in a World: the hero's
// walk-to interaction that the tick resolves once the hero stands idle, and
// the records of the examine menu and the container window that the
// interface draws and closes.
#pragma once

#include <cstdint>

namespace qm {

struct Object;

enum class InteractionKind : uint8_t {
    Act = 0,      // use an item on the target, or perform its action
    Examine = 1,  // open its examine menu
    Exit = 2,     // take the exit of a level-switch area
};

// The hero walks to the target. Whether one waits is the World's
// `interactionPending` flag, which the tick tests before anything else.
struct PendingInteraction {
    Object* hero = nullptr;
    Object* target = nullptr;  // an item, a weapon or an area
    Object* item = nullptr;    // used on the target; none for an action
    // 0 reads the target's "action", n the variable "action<n>".
    uint8_t actionIndex = 0;
    InteractionKind kind = InteractionKind::Act;
};

// The menu of a target's item-use rows.
struct ExamineMenu {
    uint8_t open = 0;
    Object* target = nullptr;
    Object* hero = nullptr;
    // Bit n set: the row of the variable "use_item_<n>" is left out.
    uint16_t droppedRows = 0;
};

// A box's contents on screen. Whether it shows is the World's
// `containerWindowOpen` flag, which the tick and the object updates test.
struct ContainerWindow {
    Object* box = nullptr;
    Object* hero = nullptr;
};

} // namespace qm
