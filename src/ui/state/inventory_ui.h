// The inventory screen's record: whether it and its count dialog are open,
// the World and hero it shows, the tab, the item being dragged and the one
// whose details show, the press that may start dragging, the scroll of its
// list and of the loot list, and the pictures and texts it borrows from the
// interface's sprite store.
#pragma once

#include "loaders/graphics/font_metrics.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/texture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qm {
struct Object;
struct TextureSet;
struct World;
struct BitmapFont;
namespace core {
class TextMap;
}
}

namespace qm::ui {

// Zones of the inventory screen (the hit test's answer).
enum class InventoryZone : uint8_t {
    None = 0,
    Slot = 1,      // a backpack slot, 0 to 15
    List = 2,      // the backpack panel outside the slots
    Armour = 3,
    Hand = 4,
    Details = 5,   // the selected item's box
    Tab = 6,       // 0 to 2
    Portrait = 7,  // a party member, 0 to 4
    Exit = 8,
    Skills = 9,
};

// Giving part of a stack: who gives what to whom, how many may go and how
// many are chosen. All zero while closed.
struct CountDialogState {
    Object* giver = nullptr;
    Object* receiver = nullptr;
    Object* item = nullptr;
    int32_t maximum = 0;
    int32_t count = 0;
};

// A frame-sized RGBA buffer (640 × 480) and the texture slot it is shown
// through; the drawing makes its text layer of them.
struct LayerPixels {
    std::vector<uint8_t>* pixels = nullptr;
    std::optional<platform::Texture>* slot = nullptr;

    bool present() const { return pixels != nullptr && slot != nullptr; }
};

// What the screen borrows from the sprite store (none while it has none):
// the inventory set, the count dialog's set, the digits atlas and its glyph
// table, the name and interface fonts, the panel and dialog layers and the
// classic texts.
struct InventoryPictures {
    TextureSet* inventory = nullptr;
    TextureSet* countDialog = nullptr;
    TextureSet* digits = nullptr;
    TextureSet* loot = nullptr;    // the loot dialog's rows, buttons and tick
    TextureSet* actions = nullptr; // the action dialog's box and buttons
    const GlyphMetrics* digitMetrics = nullptr;
    const BitmapFont* nameFont = nullptr;
    const BitmapFont* interfaceFont = nullptr;
    LayerPixels panelLayer;
    LayerPixels dialogLayer;
    const core::TextMap* texts = nullptr;
};

// The action dialog's box x of the last layout and the object it was made for.
struct DescriptionMemory {
    const Object* object = nullptr;
    int32_t x = 0;
};

struct InventoryUi {
    bool screenOpen = false;
    bool countDialogOpen = false;
    bool pressed = false;            // the left button went down over the screen
    platform::FPoint pressPosition;  // where it went down
    uint32_t listScroll = 0;
    bool scrollBarDragged = false;
    uint32_t lootScroll = 0;
    uint32_t lootSelection = 0; // the loot dialog's ticked entries, a bit each

    // The World the items below belong to, told apart from a later World
    // made at the same address by its generation.
    const World* world = nullptr;
    uint64_t worldGeneration = 0;
    uint64_t partyIndex = 0;
    uint8_t tab = 0;  // 0 weapons, 1 items, 2 keys
    Object* dragged = nullptr;
    Object* shown = nullptr;
    InventoryZone pressedZone = InventoryZone::None;
    CountDialogState countDialog;
    DescriptionMemory actionDialog;
    InventoryPictures pictures;
};

} // namespace qm::ui
