/*
 * Drives the inventory screen's mouse input. press sends a click to the count dialog if it is
 * open, then to the scroll bar, and then to one of two handlers, depending on whether an item is
 * on the pointer. Items move by rewriting their place and owner variables, and the lists are
 * rebuilt from the world's objects whenever they are needed. After a change to the hand, the
 * hero's stance has to be brought in line through equipHand or applyHand. The entry points that
 * take clicks bind the state to the current World before they use the object pointers it keeps.
 */
#include "ui/play/inventory_input.h"

#include "battle/rules/medicine.h"
#include "core/battle/battle_queries.h"
#include "core/hooks/item_hooks.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "level/sim/ammo_stacks.h"
#include "loaders/textures/texture_set.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"
#include "ui/items/inventory_zones.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace qm::ui::inventoryUi {
namespace {

// Written as the item's place while it hangs on the pointer. The place it came from is not kept,
// so a cancelled drag ends in the backpack.
constexpr int32_t kDraggedPlace = -1;
// Serves both as the number of rows visible at once and as the step for a click beside the scroll
// thumb.
constexpr uint32_t kScrollPage = 16;
constexpr float kThumbTrack = 306.0f;
constexpr float kThumbTop = 87.0f;
constexpr float kThumbHeight = 29.0f;
constexpr size_t kCountDialogImages = 5;
// The stances applyHand may reset to an empty-handed one. A hero in a different stance keeps it
// until the stance service decides.
constexpr std::array<uint8_t, 4> kIdleStances = {0, 1, 7, 8};
constexpr uint8_t kEmptyHandedStance = 0;
constexpr uint8_t kEmptyHandedBattleStance = 7;

std::span<Object* const> worldObjects(World& world)
{
    return {world.runtime.objects.data(), world.runtime.objects.size()};
}

// The rules' name for an interface sound, else its classic name.
void queueInventorySound(World& world, std::string_view styled, std::string_view classic)
{
    world.sound.sounds.push_back(SoundRequest{styled.empty() ? classic : styled});
}

const rows::UiSoundsRow& sounds(const World& world) { return world.rules.style().interfaceSounds; }

// Changes the place only; the owner stays the same. When the item was in hand, the caller still
// has to refresh the hero's stance.
void putBack(Object& item) { objectVars::setPlace(item, inventory::kBackpack); }

Object* handItem(World& world, const Object& hero) { return inventory::itemInPlace(worldObjects(world), hero, inventory::kInHand); }

bool mayTakeOut(World& world, const Object& hero)
{
    if (world.battle.active != 1) return true;
    const BattleFighter* fighter = core::fighterOf(world, hero);
    // A fighter who has acted may not take items out for the moment. A hero without a fighter in
    // the battle is not held back.
    return fighter == nullptr || fighter->acted == 0;
}

bool isWeapon(const Object& object) { return object.host != nullptr && object.host->kind == HostKind::Weapon; }

bool carried(const Object& object)
{
    return object.host != nullptr && (object.host->kind == HostKind::Item || object.host->kind == HostKind::Weapon) &&
           object.host->hidden == 0;
}

bool ownedBy(const Object& object, std::string_view holder)
{
    const VarSlot* const owner = objectVars::owner(object);
    // A missing owner variable, or one that is not a string, is read as an empty name and so
    // matches no named hero.
    const std::string_view name = owner != nullptr && owner->value.isString() ? owner->value.asString() : std::string_view();
    return text::equalsIgnoreCase(name, holder);
}

void closeCountDialog(InventoryUi& inventory)
{
    // Resets the whole state and not just the flag, so no pointers to giver, receiver or item
    // outlive the dialog.
    inventory.countDialog = {};
    inventory.countDialogOpen = false;
}

void setOwner(Object& item, const Object& receiver)
{
    if (VarSlot* const owner = objectVars::owner(item)) owner->value = Value::ofString(receiver.name);
}

uint32_t currentList(const InventoryUi& inventory, World& world, const Object& hero, inventory::ItemList& list)
{
    return inventory::tabList(static_cast<inventory::Tab>(inventory.tab), worldObjects(world), hero, list);
}

// Moves up to `wanted` ammunition from the giver's stack to the receiver's.
Status giveAmmunition(World& world, const CountDialogState& dialog, int32_t wanted)
{
    Object& stack = *dialog.item;
    QM_TRY_ASSIGN(Object* const target, level::ammoStackFor(world, *dialog.receiver, stack));
    // Having no stack to add to is logged and counts as success, with both counts unchanged.
    if (target == nullptr) {
        log::warn(text::cat("count dialog: no stack for ", stack.name));
        return success();
    }
    if (target == &stack) return success();
    // Limited by what the stack holds now: asking for 30 from a stack of 20 moves 20.
    const int32_t moved = std::min(wanted, varInt<"count">(stack));
    if (moved <= 0) return success();
    objectVars::setCount(stack, varInt<"count">(stack) - moved);
    objectVars::setCount(*target, varInt<"count">(*target) + moved);
    // A stack emptied in the hand goes to the backpack first, because applyHand looks up what is
    // in hand and would otherwise find it again.
    if (varInt<"count">(stack) < 1 && objectVars::placeInt(stack) == inventory::kInHand) {
        putBack(stack);
        applyHand(world, *dialog.giver);
    }
    return success();
}

// Up to `wanted` single objects like the item move from the giver's
// backpack first, then from its other places.
void giveObjects(World& world, const CountDialogState& dialog, int32_t wanted)
{
    // Items count as alike when their classic ids match, so the object named in the dialog is not
    // necessarily the one that moves.
    const int32_t classicId = objectVars::classicIdInt(*dialog.item);
    int32_t left = wanted;
    // Two passes leave the item in hand or worn until the backpack runs out. With 3 wanted, two in
    // the backpack and one in hand, the first pass moves two and the second takes the one from the
    // hand.
    for (const bool backpackPass : {true, false}) {
        for (Object* object : world.runtime.objects) {
            if (left <= 0) return;
            if (object == nullptr || !carried(*object) || objectVars::classicIdInt(*object) != classicId) continue;
            if (!ownedBy(*object, dialog.giver->name)) continue;
            // Read before putBack overwrites it, since the test after the transfer needs to know
            // whether the item came from the hand.
            const int32_t place = objectVars::placeInt(*object);
            if (place < inventory::kBackpack || (place == inventory::kBackpack) != backpackPass) continue;
            putBack(*object);
            setOwner(*object, *dialog.receiver);
            if (place == inventory::kInHand) applyHand(world, *dialog.giver);
            --left;
        }
    }
}

void scrollByBar(InventoryUi& inventory, uint32_t count, float y)
{
    // Needs count above 16, which press checks: a smaller count would wrap around and exactly 16
    // would divide by zero below.
    const uint32_t most = count - kScrollPage;
    // With 48 items, most is 32, and a scroll of 16 puts the thumb's top at 16 / 32 * 306 + 87 =
    // 240, so it reaches down to 269.
    const float top = static_cast<float>(inventory.listScroll) / static_cast<float>(most) * kThumbTrack + kThumbTop;
    if (y >= top && y <= top + kThumbHeight) inventory.scrollBarDragged = true;
    else if (y < top) inventory.listScroll -= std::min(inventory.listScroll, kScrollPage);
    else inventory.listScroll = std::min(inventory.listScroll + kScrollPage, most);
}

void pressEmptyHanded(InventoryUi& inventory, World& world, Object& hero, inventoryScreen::ZoneHit hit)
{
    const bool allowed = mayTakeOut(world, hero);
    switch (hit.zone) {
    case InventoryZone::Slot:
        if (Object* item = slotItem(inventory, world, hero, hit.value); item != nullptr && allowed)
            startDrag(inventory, world, *item);
        return;
    case InventoryZone::Armour:
        if (Object* item = inventory::itemInPlace(worldObjects(world), hero, inventory::kWorn); item && allowed)
            startDrag(inventory, world, *item);
        return;
    case InventoryZone::Hand:
        if (Object* item = handItem(world, hero); item != nullptr && allowed) {
            startDrag(inventory, world, *item);
            // startDrag has already given the item another place, so the hand is empty and the
            // stance is updated without a weapon.
            if (world.services.stance != nullptr) world.services.stance->updateWeaponStance(world, hero, nullptr);
        }
        return;
    case InventoryZone::Tab: {
        if (hit.value == inventory.tab) return;
        inventory.tab = static_cast<uint8_t>(hit.value);
        // The new tab may hold fewer items, and the old offset could point past its end.
        inventory.listScroll = 0;
        const std::array<std::string_view, 3> styled = {sounds(world).weaponsTab, sounds(world).itemsTab,
                                                        sounds(world).keysTab};
        constexpr std::array<std::string_view, 3> classic = {"invbuttonweapons", "invbuttonitems", "invbuttonkeys"};
        // The value indexes two arrays of three, so a tab hit must carry 0, 1 or 2.
        queueInventorySound(world, styled[hit.value], classic[hit.value]);
        return;
    }
    case InventoryZone::Portrait: {
        if (hit.value == inventory.partyIndex) return;
        const world::Party party = world::party(world);
        if (hit.value >= party.count || party.members[hit.value] == nullptr) return;
        // Settles the stance of the hero being left while the function still works on that hero;
        // afterwards partyIndex points to the new one.
        applyHand(world, hero);
        inventory.partyIndex = hit.value;
        inventory.listScroll = 0;
        inventory.shown = handItem(world, *party.members[hit.value]);
        queueInventorySound(world, sounds(world).selectHero, "selecthero");
        return;
    }
    default:
        return;
    }
}

void pressDragging(InventoryUi& inventory, World& world, Object& hero, inventoryScreen::ZoneHit hit)
{
    // Requires an item on the pointer, which press checks. In the switch below, return means the
    // drop was refused and the item stays on the pointer, while break leads to the shared end that
    // lets go of it and plays the sound.
    Object& item = *inventory.dragged;
    switch (hit.zone) {
    case InventoryZone::Slot:
    case InventoryZone::List:
        putBack(item);
        break;
    case InventoryZone::Armour:
        if (inventory::itemKind(item) != inventory::kArmourKind) return;
        // The armour worn so far goes to the backpack first, so that the hero does not end up with
        // two worn pieces.
        if (Object* worn = inventory::itemInPlace(worldObjects(world), hero, inventory::kWorn)) putBack(*worn);
        objectVars::setPlace(item, inventory::kWorn);
        break;
    case InventoryZone::Hand:
        equipHand(world, hero, item);
        break;
    case InventoryZone::Portrait: {
        const world::Party party = world::party(world);
        if (hit.value >= party.count || party.members[hit.value] == nullptr) return;
        Object& member = *party.members[hit.value];
        if (!natives::itemCanGive(world, item, hero, member)) return;
        // Gives the item an ordinary place before the dialog opens. If the player cancels there,
        // it simply remains in the giver's backpack.
        putBack(item);
        inventory.dragged = nullptr;
        // With no second such item, or when the dialog cannot open, the single item is handed over
        // straight away. Otherwise countDialogClick completes the transfer later.
        if (!battle::ownerHoldsAnother(world, item) ||
            !openCountDialog(inventory, hero, member, item, battle::heldCount(world, hero, item)))
            battle::giveTo(world, hero, member, item);
        inventory.shown = handItem(world, hero);
        break;
    }
    default:
        return;
    }
    inventory.dragged = nullptr;
    queueInventorySound(world, sounds(world).itemPut, "Itemput");
}

} // namespace

void equipHand(World& world, Object& hero, Object& item)
{
    Object* const held = handItem(world, hero);
    // The test against item matters when it is already in hand, where there is nothing to swap
    // out.
    if (held != nullptr && held != &item) putBack(*held);
    objectVars::setPlace(item, inventory::kInHand);
    // An item that is not a weapon can be held too, but the stance is then set as for an empty
    // hand.
    if (world.services.stance != nullptr)
        world.services.stance->updateWeaponStance(world, hero, isWeapon(item) ? &item : nullptr);
}

void applyHand(World& world, Object& hero)
{
    if (world.battle.active == 1) {
        const BattleFighter* fighter = core::fighterOf(world, hero);
        // A defending fighter keeps both stance and idle animation.
        if (fighter != nullptr && fighter->defending != 0) return;
    }
    if (hero.host != nullptr) {
        uint8_t& stance = hero.host->actor.animationSet;
        // The base stance is set before the weapon is applied and the idle picked, so both build
        // on it. In a combat level stance 1 becomes 7, elsewhere 0; a stance of 5 would stay.
        if (std::find(kIdleStances.begin(), kIdleStances.end(), stance) != kIdleStances.end())
            stance = battleLevel::isCombatLevel(world) ? kEmptyHandedBattleStance : kEmptyHandedStance;
    }
    Object* const held = handItem(world, hero);
    if (world.services.stance != nullptr)
        world.services.stance->updateWeaponStance(world, hero, held != nullptr && isWeapon(*held) ? held : nullptr);
    if (world.services.animation != nullptr) world.services.animation->pickIdle(hero);
}

void open(InventoryUi& inventory, World& world)
{
    inventoryScreen::bindToWorld(inventory, world);
    inventory.screenOpen = true;
    inventory.dragged = nullptr;
    inventory.listScroll = 0;
    inventory.lootScroll = 0;
    inventory.scrollBarDragged = false;
    const world::Party party = world::party(world);
    // An index equal to the count means no hero is shown, and shownHero then returns null. It
    // stays that way if the selected name is not found in the party.
    inventory.partyIndex = party.count;
    inventory.shown = nullptr;
    for (uint32_t index = 0; index < party.count; ++index) {
        Object* const member = party.members[index];
        if (member == nullptr || !text::equalsIgnoreCase(member->name, world.selectedHero)) continue;
        inventory.partyIndex = index;
        inventory.shown = handItem(world, *member);
        break;
    }
}

void close(InventoryUi& inventory, World& world)
{
    // The address alone is not enough, as a new World may sit at the same place; the generation
    // tells the two apart.
    const bool sameWorld = inventory.world == &world && inventory.worldGeneration == world.generation;
    if (sameWorld) {
        if (inventory.screenOpen) {
            if (Object* hero = shownHero(inventory, world)) applyHand(world, *hero);
        }
        // An item still on the pointer must get a real place again, or it would keep the dragged
        // mark after the screen has closed.
        if (inventory.dragged != nullptr) putBack(*inventory.dragged);
    } else {
        // What it kept belongs to a World that may be gone: none of it is touched.
        inventoryScreen::bindToWorld(inventory, world);
    }
    inventory.dragged = nullptr;
    closeCountDialog(inventory);
    inventory.screenOpen = false;
}

Object* shownHero(const InventoryUi& inventory, World& world)
{
    const world::Party party = world::party(world);
    return inventory.partyIndex < party.count ? party.members[inventory.partyIndex] : nullptr;
}

Object* slotItem(const InventoryUi& inventory, World& world, Object& hero, uint32_t slot)
{
    inventory::ItemList list;
    const uint32_t count = currentList(inventory, world, hero, list);
    // The slot is counted from the top visible row: slot 3 with a scroll of 16 is entry 19, and
    // null if the list has only 18. The sum is made in 64 bits so that it cannot wrap.
    const uint64_t entry = uint64_t{slot} + inventory.listScroll;
    return entry < count ? list[entry].object : nullptr;
}

Status press(InventoryUi& inventory, World& world, float x, float y)
{
    inventoryScreen::bindToWorld(inventory, world);
    // An open dialog takes the click before anything beneath it, so the items it refers to cannot
    // be dragged by the same press.
    if (inventory.countDialogOpen) return countDialogClick(inventory, world, x, y);
    Object* const hero = shownHero(inventory, world);
    if (hero == nullptr) return success();
    inventory::ItemList list;
    const uint32_t count = currentList(inventory, world, *hero, list);
    // The bar reacts only when there are more than 16 entries, which also meets the condition
    // scrollByBar depends on.
    if (count > kScrollPage && x >= 168.0f && x <= 180.0f && y >= 86.0f && y <= 423.0f) {
        scrollByBar(inventory, count, y);
        return success();
    }
    const inventoryScreen::ZoneHit hit = inventoryScreen::hitTest(world, x, y);
    // Kept for the release, where panelButton compares it with the zone under the pointer.
    inventory.pressedZone = hit.zone;
    if (inventory.dragged == nullptr) pressEmptyHanded(inventory, world, *hero, hit);
    else pressDragging(inventory, world, *hero, hit);
    return success();
}

void rightPress(InventoryUi& inventory, World& world, float x, float y)
{
    inventoryScreen::bindToWorld(inventory, world);
    // A right press undoes the topmost thing first: the dialog, then the drag. Only when neither
    // is present does it show the item under the pointer.
    if (inventory.countDialogOpen) {
        closeCountDialog(inventory);
        queueInventorySound(world, sounds(world).weaponsTab, "invbuttonweapons");
        return;
    }
    if (inventory.dragged != nullptr) {
        putBack(*inventory.dragged);
        inventory.dragged = nullptr;
        queueInventorySound(world, sounds(world).itemPut, "Itemput");
        return;
    }
    Object* const hero = shownHero(inventory, world);
    if (hero == nullptr) return;
    const inventoryScreen::ZoneHit hit = inventoryScreen::hitTest(world, x, y);
    switch (hit.zone) {
    case InventoryZone::Hand: inventory.shown = handItem(world, *hero); break;
    case InventoryZone::Armour:
        inventory.shown = inventory::itemInPlace(worldObjects(world), *hero, inventory::kWorn);
        break;
    case InventoryZone::Slot: inventory.shown = slotItem(inventory, world, *hero, hit.value); break;
    default: return;
    }
    queueInventorySound(world, sounds(world).itemChoose, "Itemchoose");
}

void startDrag(InventoryUi& inventory, World& world, Object& item)
{
    objectVars::setPlace(item, kDraggedPlace);
    inventory.dragged = &item;
    inventory.shown = &item;
    queueInventorySound(world, sounds(world).itemChoose, "Itemchoose");
}

bool openCountDialog(InventoryUi& inventory, Object& giver, Object& receiver, Object& item, int32_t most)
{
    const TextureSet* pictures = inventory.pictures.countDialog;
    // Without its five pictures the dialog stays shut, and the false result tells the caller to
    // hand over the item itself.
    if (pictures == nullptr || pictures->textures.size() < kCountDialogImages) return false;
    // Starts at a count of 1 with `most` as the upper limit.
    inventory.countDialog = {&giver, &receiver, &item, most, 1};
    inventory.countDialogOpen = true;
    return true;
}

Status countDialogPress(InventoryUi& inventory, World& world, bool left, float x, float y)
{
    if (left) return countDialogClick(inventory, world, x, y);
    inventoryScreen::bindToWorld(inventory, world);
    closeCountDialog(inventory);
    queueInventorySound(world, sounds(world).weaponsTab, "invbuttonweapons");
    return success();
}

Status countDialogClick(InventoryUi& inventory, World& world, float x, float y)
{
    inventoryScreen::bindToWorld(inventory, world);
    if (!inventory.countDialogOpen) return success();
    enum class Button : uint8_t { None, Plus, Minus, Accept, Cancel };
    Button button = Button::None;
    const auto inside = [x, y](float left, float right, float top, float bottom) {
        return x >= left && x <= right && y >= top && y <= bottom;
    };
    // The tests run in order and a later match replaces an earlier one. Point (370, 280) lies in
    // both the Plus and the Cancel area and therefore counts as Cancel.
    if (inside(362.0f, 393.0f, 221.0f, 290.0f)) button = Button::Plus;
    if (inside(270.0f, 301.0f, 221.0f, 256.0f)) button = Button::Minus;
    if (inside(275.0f, 333.0f, 273.0f, 294.0f)) button = Button::Accept;
    if (inside(334.0f, 392.0f, 273.0f, 294.0f)) button = Button::Cancel;

    CountDialogState& dialog = inventory.countDialog;
    switch (button) {
    case Button::None: return success();
    case Button::Plus:
        // The inner max keeps a press on Plus from lowering the count when the maximum is below
        // it: with maximum 0 and count 1 it stays 1. With maximum 5, a count of 5 stays 5.
        dialog.count = std::min(dialog.count + 1, std::max(dialog.maximum, dialog.count));
        queueInventorySound(world, sounds(world).itemSelect, "invselect");
        return success();
    case Button::Minus:
        // The count may go down to 0, and accepting then closes the dialog without moving
        // anything.
        dialog.count = std::max(dialog.count - 1, 0);
        queueInventorySound(world, sounds(world).itemSelect, "invselect");
        return success();
    case Button::Cancel:
        closeCountDialog(inventory);
        queueInventorySound(world, sounds(world).weaponsTab, "invbuttonweapons");
        return success();
    case Button::Accept: break;
    }
    const CountDialogState taken = dialog;
    if (taken.count > 0 && taken.item != nullptr && taken.giver != nullptr && taken.receiver != nullptr) {
        // Ammunition is one object with a count, so an amount is shifted between stacks. Other
        // items are separate objects and change owner one by one.
        if (inventory::itemKind(*taken.item) == inventory::kAmmunitionKind) {
            const Status given = giveAmmunition(world, taken, taken.count);
            if (!given) {
                // The dialog is closed on failure too, before the error goes to the caller.
                closeCountDialog(inventory);
                return given;
            }
        } else {
            giveObjects(world, taken, taken.count);
        }
    }
    // Looked up again because the transfer may have taken the item out of the giver's hand.
    if (taken.giver != nullptr) inventory.shown = handItem(world, *taken.giver);
    closeCountDialog(inventory);
    queueInventorySound(world, sounds(world).weaponsTab, "invbuttonweapons");
    return success();
}

PanelButton panelButton(InventoryUi& inventory, World& world, float x, float y)
{
    inventory.pressed = false;
    inventory.pressPosition = {};
    inventory.scrollBarDragged = false;
    const InventoryZone released = inventoryScreen::hitTest(world, x, y).zone;
    // Both the zone of the press and that of the release decide the button. The press state above
    // is reset in either case, which also ends a drag of the scroll bar.
    const PanelButton button = ui::panelButton(inventory.pressedZone, released);
    if (button == PanelButton::None) return button;
    queueInventorySound(world, sounds(world).give, "invgive");
    // Close is carried out here, and the button is still returned so that the caller can respond
    // to it.
    if (button == PanelButton::Close) close(inventory, world);
    return button;
}

} // namespace qm::ui::inventoryUi
