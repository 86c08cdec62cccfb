// The rows of the object action dialog: the object's own actions, the items
// that may be used on it, and the closing button that always ends the list.
#pragma once

#include <array>
#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::ui {

enum class DialogRowKind : uint8_t { Action = 0, UseItem = 1, Close = 2 };

struct DialogRow {
    DialogRowKind kind = DialogRowKind::Close;
    int32_t code = 0;       // an action's code
    uint8_t slot = 0;       // an action's variable: 0 "action", n "action<n>"
    Object* item = nullptr; // the item a use row offers
};

inline constexpr uint32_t kDialogRowCapacity = 15;

struct DialogRows {
    std::array<DialogRow, kDialogRowCapacity + 1> rows{};
    uint32_t count = 0;  // the closing row included
};

// Fills `out` and gives its count. An action of slots 0 to 4 is listed when
// an Action row of its code gives a text (a key, a text id or a name). An
// item named by "use_item_0" to "use_item_8" is listed when it exists, is not
// hidden, has a non-empty owner, is no emptied ammunition stack, and its row
// was not dropped from the examine menu open for this object.
uint32_t itemDialogInfo(World& world, const Object& object, DialogRows& out);

} // namespace qm::ui
