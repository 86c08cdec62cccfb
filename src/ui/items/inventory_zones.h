// Where a frame point lies on the inventory screen, which the drawing (its
// pressed buttons and pointer label) and the clicks share, and the binding
// of the screen's record to the World it shows.
#pragma once

#include "ui/state/inventory_ui.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::ui::inventoryScreen {

inline constexpr uint32_t kVisibleSlots = 16;
inline constexpr uint32_t kPortraits = 5;

struct ZoneHit {
    InventoryZone zone = InventoryZone::None;
    uint32_t value = 0;  // the slot, tab or party member

    bool operator==(const ZoneHit&) const = default;
};

// Edges included. Slots are tested first, then the zones in their order;
// a portrait counts only for one of the `partySize` members.
ZoneHit hitTest(uint32_t partySize, float x, float y);
// The same with the World's party.
ZoneHit hitTest(World& world, float x, float y);

// True when the record was kept for another World (or none): it then takes
// this one and lets go of every item it held (dragged, shown, the count
// dialog's, which closes). A World made again at the same address counts
// as another.
bool bindToWorld(InventoryUi& inventory, const World& world);

} // namespace qm::ui::inventoryScreen
