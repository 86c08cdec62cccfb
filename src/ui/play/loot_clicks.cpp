/*
 * Handles a click on the loot window by finding what lies under the point and then ticking an
 * entry, moving things to the hero or closing the window. The ticks are one bit mask kept in the
 * inventory state, while the container and the hero come from the World's container window. Each
 * thing taken changes the container's contents, so a click first gathers what it will take and
 * then hands the things over one by one.
 */
#include "ui/play/loot_clicks.h"

#include "core/objects/container_items.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/sim/ammo_stacks.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"
#include "ui/play/interface_sounds.h"
#include "ui/dialogs/loot_dialog.h"

#include <algorithm>
#include <array>

namespace qm::ui::play {
namespace {

constexpr int32_t kBackpackPlace = 1;
constexpr int32_t kEmptiedAction = 2;
constexpr float kLootIconLeft = 12.0f;
constexpr float kLootIconRight = 31.0f;
constexpr float kLootIconTop = 24.0f;
constexpr float kLootIconBottom = 44.0f;
constexpr uint8_t kTakeAll = 0;
constexpr uint8_t kTakeSelected = 1;

const rows::UiSoundsRow& lootSounds(const World& world) { return world.rules.style().interfaceSounds; }

// The entry whose tick box holds the point.
std::optional<uint32_t> lootEntryAt(const LootLayout& layout, uint32_t entries, platform::FPoint point)
{
    // The edges count as inside. With the layout's left at 100 the tick box spans x 112 to 131.
    if (point.x < layout.left + kLootIconLeft || point.x > layout.left + kLootIconRight) return std::nullopt;
    for (uint32_t entry = 0; entry < entries; ++entry) {
        const float top = layout.top + kLootRowHeight * static_cast<float>(entry);
        if (point.y >= top + kLootIconTop && point.y <= top + kLootIconBottom) return entry;
    }
    return std::nullopt;
}

void closeLoot(InventoryUi& inventory, World& world)
{
    // The ticks go too, or they would apply to the entries of the next container opened.
    inventory.lootSelection = 0;
    world.containerWindowOpen = 0;
    world.containerWindow = {};
}

} // namespace

uint32_t containerContents(World& world, const Object& container, std::span<Object*> out)
{
    const std::span<Object*> room = out.first(std::min<size_t>(out.size(), kContentsCapacity));
    uint32_t count = 0;
    // Each relation is appended behind the earlier ones, and a full buffer ends the loop.
    for (int32_t index = 1; index <= inventory::kRelationCount && count < room.size(); ++index)
        count += inventory::relationItems(world.runtime, container, index, room.subspan(count));
    return count;
}

void takeLootItem(World& world, Object& container, Object& item, const Object& hero)
{
    if (VarSlot* owner = objectVars::owner(item)) owner->value = Value::ofString(hero.name);
    objectVars::setPlace(item, kBackpackPlace);
    queueInterfaceSound(world, lootSounds(world).takeItems, "takeitems1");
    // The merge gets no hero, so the owner and place must already be written on the item.
    level::mergeAmmo(world, item);
    std::array<Object*, kContentsCapacity> left{};
    // Counted anew after the item has changed hands, so the last thing taken gives 0 and marks the
    // container as emptied.
    const uint32_t remaining = containerContents(world, container, left);
    (void)setVarInt<"cnt_itm">(container, static_cast<int32_t>(remaining));
    if (remaining == 0) (void)setVarInt<"action">(container, kEmptiedAction);
}

void lootClick(InventoryUi& inventory, World& world, platform::FPoint point, float scrollX)
{
    if (world.containerWindowOpen == 0 || world.containerWindow.box == nullptr) return;
    Object& box = *world.containerWindow.box;
    inventory::ContainerRows rows;
    const uint32_t entries = inventory::containerItems(world.runtime, box, rows);
    const LootLayout layout = lootLayout(lootAnchorX(world), scrollX, entries);
    if (const std::optional<uint32_t> entry = lootEntryAt(layout, entries, point)) {
        // The exclusive or flips one bit: with entries 0 and 2 ticked the mask is 5, and a click
        // on entry 2 makes it 1.
        inventory.lootSelection ^= 1u << (*entry % 32);
        queueInterfaceSound(world, lootSounds(world).itemSelect, "invselect");
        return;
    }
    const std::optional<uint8_t> button = lootButtonAt(layout, point);
    if (!button) return;
    queueInterfaceSound(world, lootSounds(world).selectHero, "selecthero");
    const Object* hero = world.containerWindow.hero;
    if (*button == kTakeAll && hero != nullptr) {
        // Listed before the first item moves, since taking changes what the container holds.
        std::array<Object*, kContentsCapacity> contents{};
        const uint32_t count = containerContents(world, box, contents);
        for (uint32_t at = 0; at < count; ++at) takeLootItem(world, box, *contents[at], *hero);
    } else if (*button == kTakeSelected && hero != nullptr) {
        // The rows read at the start of the click are used throughout, so the entry numbers still
        // match the ticks while things leave.
        for (uint32_t entry = 0; entry < entries; ++entry) {
            if (!lootEntryTicked(inventory.lootSelection, entry)) continue;
            for (uint32_t at = 0; at < rows[entry].count; ++at)
                takeLootItem(world, box, *rows[entry].objects[at], *hero);
        }
    } else if (*button != kTakeAll && *button != kTakeSelected) {
        closeLoot(inventory, world);
        return;
    }
    queueInterfaceSound(world, lootSounds(world).give, "invgive");
    // The remaining entries are numbered afresh after a take, so the old ticks would point at
    // other things.
    inventory.lootSelection = 0;
    inventory::ContainerRows after;
    // Take Selected keeps the window open while something is left; Take All closes it without
    // looking.
    if (*button != kTakeSelected || inventory::containerItems(world.runtime, box, after) == 0) closeLoot(inventory, world);
}

} // namespace qm::ui::play
