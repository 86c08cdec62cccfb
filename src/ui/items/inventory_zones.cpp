/*
 * Maps a point on the inventory screen to a zone by testing fixed rectangles in turn and returning
 * the first that holds it. Rectangles include their edges and some overlap, so the order of the
 * tests decides the result. Separately, bindToWorld ties the screen's record to one World and
 * clears what it held from another.
 */
#include "ui/items/inventory_zones.h"

#include "core/world/party.h"
#include "core/world/world.h"

#include <array>

namespace qm::ui::inventoryScreen {
namespace {

struct Span {
    float low = 0.0f;
    float high = 0.0f;
    bool holds(float v) const { return v >= low && v <= high; }
};

constexpr Span kSlotColumns[2] = {{13.0f, 83.0f}, {90.0f, 160.0f}};
constexpr float kSlotTop = 70.0f;
constexpr float kSlotHeight = 46.0f;
constexpr std::array<Span, 3> kTabs = {{{18.0f, 63.0f}, {72.0f, 117.0f}, {127.0f, 172.0f}}};
constexpr std::array<Span, kPortraits> kPortraitSpans = {
    {{202.0f, 241.0f}, {252.0f, 291.0f}, {302.0f, 339.0f}, {351.0f, 389.0f}, {399.0f, 437.0f}}};

bool inBox(float x, float y, Span across, Span down) { return across.holds(x) && down.holds(y); }

} // namespace

ZoneHit hitTest(uint32_t partySize, float x, float y)
{
    for (uint32_t slot = 0; slot < kVisibleSlots; ++slot) {
        // Slots 0 to 7 run down the left column and 8 to 15 down the right: slot 10 is row 2, with
        // its top at 70 + 46 * 2 = 162. Neighbouring rows share an edge, where the upper one wins.
        const float top = kSlotTop + kSlotHeight * static_cast<float>(slot % 8);
        if (inBox(x, y, kSlotColumns[slot / 8], {top, top + kSlotHeight})) return {InventoryZone::Slot, slot};
    }
    // The slots lie over most of this rectangle, so List is left with the gap between the columns
    // and the strip above y 70.
    if (inBox(x, y, {14.0f, 160.0f}, {68.0f, 437.0f})) return {InventoryZone::List, 0};
    if (inBox(x, y, {222.0f, 299.0f}, {112.0f, 161.0f})) return {InventoryZone::Armour, 0};
    if (inBox(x, y, {222.0f, 299.0f}, {244.0f, 291.0f})) return {InventoryZone::Hand, 0};
    if (inBox(x, y, {203.0f, 437.0f}, {344.0f, 437.0f})) return {InventoryZone::Details, 0};
    for (uint32_t tab = 0; tab < kTabs.size(); ++tab)
        if (inBox(x, y, kTabs[tab], {21.0f, 46.0f})) return {InventoryZone::Tab, tab};
    // Both bounds are needed: a party larger than kPortraits would otherwise index past the table.
    for (uint32_t member = 0; member < kPortraits && member < partySize; ++member)
        if (inBox(x, y, kPortraitSpans[member], {17.0f, 63.0f})) return {InventoryZone::Portrait, member};
    if (inBox(x, y, {9.0f, 490.0f}, {453.0f, 475.0f})) return {InventoryZone::Exit, 0};
    if (inBox(x, y, {503.0f, 625.0f}, {454.0f, 475.0f})) return {InventoryZone::Skills, 0};
    return {};
}

ZoneHit hitTest(World& world, float x, float y) { return hitTest(world::party(world).count, x, y); }

bool bindToWorld(InventoryUi& inventory, const World& world)
{
    // A matching record is left untouched, so repeated calls keep a drag or an open count dialog
    // alive.
    if (inventory.world == &world && inventory.worldGeneration == world.generation) return false;
    inventory.world = &world;
    inventory.worldGeneration = world.generation;
    inventory.dragged = nullptr;
    inventory.shown = nullptr;
    inventory.countDialog = {};
    inventory.countDialogOpen = false;
    return true;
}

} // namespace qm::ui::inventoryScreen
