/*
 * Handles a press on the hand slot by changing the cursor: the item is held for giving, set for
 * use, or aim mode is switched on. The first sound plays for any actor hero, the second only when
 * there is an item or a battle.
 */
#include "ui/play/hand_slot.h"

#include "battle/rules/turn_cycle.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/item_cards.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

namespace qm::ui::hud {

namespace {

constexpr std::string_view kHandSelectSound = "selecthero";
constexpr std::string_view kItemChooseSound = "Itemchoose";
constexpr int32_t kHandSlotPlace = 11;

void queueHudSound(World& world, std::string_view styled, std::string_view fallback)
{
    world.sound.sounds.push_back(SoundRequest{styled.empty() ? fallback : styled});
}

} // namespace

Status pressHandSlot(World& world, PlayCursor& cursor, QuickListFlags& quickList)
{
    Object* hero = world.runtime.findObject(world.selectedHero);
    if (!hero || !hero->host || hero->host->kind != HostKind::Actor) return success();
    const auto& sounds = world.rules.style().interfaceSounds;
    queueHudSound(world, sounds.selectHero, kHandSelectSound);
    const bool inBattle = world.battle.active == 1;
    Object* hand = inventory::itemInPlace(
        std::span<Object* const>(world.runtime.objects.data(), world.runtime.objects.size()), *hero, kHandSlotPlace);
    if (!hand && !inBattle) return success();
    queueHudSound(world, sounds.itemChoose, kItemChooseSound);
    if (hand) {
        // Giving skips the acceptance test below and leaves the battle ranges alone.
        if (quickList.open && quickList.giveMode) {
            quickList.open = 0;
            cursor.heldItem = hand;
            return success();
        }
        quickList.open = 0;
        // A refused item leaves the cursor unchanged, though the quick list is already closed and
        // both sounds are queued.
        if (!inventory::rowAccepts(world.runtime, world.rules, *hero, *hand)) return success();
        if (!inBattle) {
            cursor.useItem = hand;
            return success();
        }
        if (hand->host && hand->host->kind == HostKind::Weapon)
            cursor.aimMode = 1;
        else
            cursor.useItem = hand;
    } else if (!traits::bit<"NoHands">(*hero)) {
        cursor.aimMode = 1;
    }
    // Reached only in battle, after the cursor has been set.
    return battle::refreshSelectedRanges(world.battle, world);
}

} // namespace qm::ui::hud
