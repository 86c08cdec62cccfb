// The inventory screen's clicks: its zones, dragging items between the
// backpack, the slots and the party, the tabs, the count dialog's buttons
// and what accepting moves, the stacks made for a receiver, and letting go
// of everything kept when the World is made anew.
#include "ui/play/inventory_input.h"

#include "ui/play/inventory_rig.h"

#include "core/world/world.h"
#include "level/sim/ammo_stacks.h"
#include "ui/items/inventory_zones.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::Gear;
using testing::InventoryRig;
using ui::InventoryZone;
using Hit = ui::inventoryScreen::ZoneHit;

// Points inside the zones and buttons, used where the place itself is not what is tested.
constexpr float kHandX = 260.0f, kHandY = 268.0f;
constexpr float kArmourX = 260.0f, kArmourY = 136.0f;
constexpr float kPlusX = 375.0f, kPlusY = 240.0f;
constexpr float kMinusX = 285.0f, kMinusY = 240.0f;
constexpr float kAcceptX = 300.0f, kAcceptY = 280.0f;

TEST(InventoryZones, PointsFallInTheirZonesEdgesIncluded)
{
    // The number of party members matters only for the portraits: a portrait without a member is
    // no zone.
    struct Row {
        float x, y;
        uint32_t party;
        Hit hit;
    };
    // The edges belong to the zones: (83, 116) is still slot 0, and one pixel lower slot 1 begins.
    // An empty hit means no zone.
    const std::vector<Row> rows = {
        {13, 70, 2, {InventoryZone::Slot, 0}},
        {83, 116, 2, {InventoryZone::Slot, 0}},  // the shared edge goes to the first slot
        {83, 117, 2, {InventoryZone::Slot, 1}},
        {90, 392, 2, {InventoryZone::Slot, 14}},
        {90, 393, 2, {InventoryZone::Slot, 15}},
        {160, 438, 2, {InventoryZone::Slot, 15}},
        {86, 200, 2, {InventoryZone::List, 0}},
        {14, 68, 2, {InventoryZone::List, 0}},
        {222, 112, 2, {InventoryZone::Armour, 0}},
        {299, 291, 2, {InventoryZone::Hand, 0}},
        {437, 437, 2, {InventoryZone::Details, 0}},
        {18, 21, 2, {InventoryZone::Tab, 0}},
        {172, 46, 2, {InventoryZone::Tab, 2}},
        {270, 40, 2, {InventoryZone::Portrait, 1}},
        {320, 40, 2, {}},  // a third member is missing
        {437, 63, 7, {InventoryZone::Portrait, 4}},
        {9, 453, 2, {InventoryZone::Exit, 0}},
        {625, 475, 2, {InventoryZone::Skills, 0}},
        {495, 460, 2, {}},
        {600, 200, 2, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ui::inventoryScreen::hitTest(row.party, row.x, row.y), row.hit) << row.x << "," << row.y;
}

// Every row starts with a vest worn, a pistol in the hand and a third item being dragged, then
// presses one point. Places read 1 for the backpack, 11 for the hand, 13 for the armour and -1 for
// an item being dragged. Dropping armour on the worn vest gives the new one 13 and sends the vest
// to 1; the hand does the same with the pistol.
TEST(InventoryDragAndDrop, ADraggedItemLandsWhereItMayGo)
{
    struct Row {
        std::string_view what;
        int32_t kind;
        float x, y;
        int32_t place;      // the dragged item's afterwards
        bool stillDragged;
        int32_t wornPlace;  // the vest worn before
        int32_t handPlace;  // the pistol held before
    };
    const std::vector<Row> rows = {
        {"a medicine on the armour slot stays dragged", 20, kArmourX, kArmourY, -1, true, 13, 11},
        {"armour is worn, the worn one goes back", 30, kArmourX, kArmourY, 13, false, 1, 11},
        {"the hand slot takes anything, the held one goes back", 20, kHandX, kHandY, 11, false, 13, 1},
        {"a slot puts it back", 0, 40, 90, 1, false, 13, 11},
        {"the list between the slots puts it back", 0, 86, 200, 1, false, 13, 11},
        {"the details box does nothing", 0, 300, 400, -1, true, 13, 11},
    };
    for (const Row& row : rows) {
        // A new rig for each row, since a drop changes the places of up to two items.
        InventoryRig rig;
        Object* vest = rig.item({"vest", 30, 13});
        Object* pistol = rig.item({"pistol", 0, 11, "Hero", 2, 1, HostKind::Weapon});
        Object* thing = rig.item({"thing", row.kind, 1, "Hero", 3});
        ui::inventoryUi::open(rig.inventory, rig.world);
        ui::inventoryUi::startDrag(rig.inventory, rig.world, *thing);
        // The item leaves its place as soon as the drag starts, before any press, so it is not
        // listed while it is dragged.
        EXPECT_EQ(InventoryRig::place(*thing), -1);
        ASSERT_TRUE(ui::inventoryUi::press(rig.inventory, rig.world, row.x, row.y).ok());
        EXPECT_EQ(InventoryRig::place(*thing), row.place) << row.what;
        EXPECT_EQ(rig.inventory.dragged == thing, row.stillDragged) << row.what;
        EXPECT_EQ(InventoryRig::place(*vest), row.wornPlace) << row.what;
        EXPECT_EQ(InventoryRig::place(*pistol), row.handPlace) << row.what;
    }
}

// A left press on the first slot picks the potion up, and the right press puts it back although
// (600, 200) lies in no zone: where the right press lands does not matter here.
TEST(InventoryDragAndDrop, ARightPressPutsTheDraggedItemBack)
{
    InventoryRig rig;
    Object* potion = rig.item({"potion", 20});
    ui::inventoryUi::open(rig.inventory, rig.world);
    // The potion is listed on this tab; on another one the press on the slot would find nothing to
    // take.
    rig.inventory.tab = 1;
    ASSERT_TRUE(ui::inventoryUi::press(rig.inventory, rig.world, 40, 90).ok());
    EXPECT_EQ(rig.inventory.dragged, potion);
    // The sounds are handed over and cleared, so the check after the right press sees only the new
    // one.
    EXPECT_EQ(rig.takeSounds(), std::vector<std::string>{"Itemchoose"});
    ui::inventoryUi::rightPress(rig.inventory, rig.world, 600, 200);
    EXPECT_EQ(rig.inventory.dragged, nullptr);
    EXPECT_EQ(InventoryRig::place(*potion), 1);
    EXPECT_EQ(rig.takeSounds(), std::vector<std::string>{"Itemput"});
}

// The hand is pressed in an active battle, first by a hero who has acted, then by one who has not.
// The press is ok both times; for the first the pistol simply stays at 11.
TEST(InventoryDragAndDrop, AHeroWhoActedInABattleTakesNothingOut)
{
    for (const uint8_t acted : {uint8_t{1}, uint8_t{0}}) {
        InventoryRig rig;
        Object* pistol = rig.item({"pistol", 0, 11, "Hero", 2, 1, HostKind::Weapon});
        rig.world.battle.active = 1;
        BattleFighter fighter;
        // The fighter must be the hero whose inventory is open, since it is that fighter's turn
        // which decides.
        fighter.object = rig.hero;
        fighter.acted = acted;
        rig.world.battle.fighters.push_back(fighter);
        ui::inventoryUi::open(rig.inventory, rig.world);
        ASSERT_TRUE(ui::inventoryUi::press(rig.inventory, rig.world, kHandX, kHandY).ok());
        EXPECT_EQ(rig.inventory.dragged == pistol, acted == 0);
        EXPECT_EQ(InventoryRig::place(*pistol), acted ? 11 : -1);
        // Taking the weapon out of the hand leaves the hero empty-handed.
        EXPECT_EQ(rig.notes.notes, acted ? std::vector<std::string>{} : std::vector<std::string>{"Hero:none"});
    }
}

// The entry shown is the slot's number plus the scroll: 3 + 2 is entry 5, 15 + 4 is entry 19, the
// last of 20, and 15 + 5 is past the end and gives null instead of an item.
TEST(InventoryDragAndDrop, ASlotShowsTheEntryOfItsNumberPlusTheScroll)
{
    InventoryRig rig;
    std::vector<std::string> names;
    // All names are made before the first item, so the vector does not grow and move its strings
    // while items are being made from them.
    for (int32_t id = 0; id < 20; ++id) names.push_back("key" + std::to_string(id));
    std::vector<Object*> keys;
    for (int32_t id = 0; id < 20; ++id) keys.push_back(rig.item({names[id], 0, 1, "Hero", 100 + id}));
    ui::inventoryUi::open(rig.inventory, rig.world);
    rig.inventory.tab = 2;
    rig.inventory.listScroll = 2;
    EXPECT_EQ(ui::inventoryUi::slotItem(rig.inventory, rig.world, *rig.hero, 3), keys[5]);
    rig.inventory.listScroll = 4;
    EXPECT_EQ(ui::inventoryUi::slotItem(rig.inventory, rig.world, *rig.hero, 15), keys[19]);
    rig.inventory.listScroll = 5;
    EXPECT_EQ(ui::inventoryUi::slotItem(rig.inventory, rig.world, *rig.hero, 15), nullptr);
}

// A press on the thumb starts a drag and leaves the scroll; a press beside it pages by 16 towards
// the press. With 20 entries the scroll ends at 20 - 16 = 4, so paging down from 0 stops at 4 and
// paging up from 4 stops at 0.
TEST(InventoryDragAndDrop, TheBarPagesSixteenEntriesAndTheThumbStartsADrag)
{
    struct Row {
        uint32_t scroll;
        float y;
        uint32_t after;
        bool dragging;
    };
    // 20 entries: the thumb's top lies at scroll / 4 × 306 + 87.
    const std::vector<Row> rows = {
        {0, 100, 0, true}, {0, 116, 0, true}, {0, 117, 4, false}, {4, 393, 4, true}, {4, 422, 4, true}, {4, 392, 0, false},
    };
    // At scroll 0 the thumb covers 87 to 116, so 116 drags and 117 pages down. At scroll 4 its top
    // is 4 / 4 * 306 + 87 = 393, so it covers 393 to 422, and 392 pages up.
    for (const Row& row : rows) {
        InventoryRig rig;
        std::vector<std::string> names;
        for (int32_t id = 0; id < 20; ++id) names.push_back("key" + std::to_string(id));
        for (int32_t id = 0; id < 20; ++id) rig.item({names[id], 0, 1, "Hero", 100 + id});
        ui::inventoryUi::open(rig.inventory, rig.world);
        rig.inventory.tab = 2;
        rig.inventory.listScroll = row.scroll;
        ASSERT_TRUE(ui::inventoryUi::press(rig.inventory, rig.world, 170, row.y).ok());
        EXPECT_EQ(rig.inventory.listScroll, row.after) << row.y;
        EXPECT_EQ(rig.inventory.scrollBarDragged, row.dragging) << row.y;
    }
}

TEST(InventoryDragAndDrop, TabsAndMembersSwitchWithTheirSounds)
{
    InventoryRig rig;
    Object* rifle = rig.item({"rifle", 0, 11, "Friend", 4, 1, HostKind::Weapon});
    ui::inventoryUi::open(rig.inventory, rig.world);
    // A scroll left from another tab could point past the end of the new list, so the switch has
    // to set it back to 0.
    rig.inventory.listScroll = 3;
    ASSERT_TRUE(ui::inventoryUi::press(rig.inventory, rig.world, 140, 30).ok());
    EXPECT_EQ(rig.inventory.tab, 2);
    EXPECT_EQ(rig.inventory.listScroll, 0u);
    ASSERT_TRUE(ui::inventoryUi::press(rig.inventory, rig.world, 270, 40).ok());
    EXPECT_EQ(rig.inventory.partyIndex, 1u);
    // The rifle is in the friend's hand, and the item in the hand is what is shown after switching
    // to a member.
    EXPECT_EQ(rig.inventory.shown, rifle);
    EXPECT_EQ(rig.takeSounds(), (std::vector<std::string>{"invbuttonkeys", "selecthero"}));
    // The hero left behind takes its empty-handed stance.
    EXPECT_EQ(rig.notes.notes, (std::vector<std::string>{"Hero:none", "Hero:idle"}));
}

// The rig has no pictures for the dialog, so the drop on the friend's portrait gives the object
// itself, with its whole stack of 3, and asks for no count.
TEST(InventoryGiving, WithoutTheCountDialogsPicturesTheItemItselfIsGiven)
{
    InventoryRig rig;
    Object* potion = rig.item({"potion", 20, 1, "Hero", 30, 3});
    // A second potion of the same number, so that the hero has more than one to choose from and
    // the dialog would have a reason to open.
    rig.item({"potion2", 20, 1, "Hero", 30, 1});
    ui::inventoryUi::open(rig.inventory, rig.world);
    ui::inventoryUi::startDrag(rig.inventory, rig.world, *potion);
    ASSERT_TRUE(ui::inventoryUi::press(rig.inventory, rig.world, 270, 40).ok());
    EXPECT_FALSE(rig.inventory.countDialogOpen);
    EXPECT_EQ(rig.inventory.dragged, nullptr);
    EXPECT_EQ(InventoryRig::owner(*potion), "Friend");
    EXPECT_EQ(InventoryRig::place(*potion), 1);
}

// The count dialog open for Hero giving `item` to Friend.
void openCountDialog(InventoryRig& rig, Object& item, int32_t maximum, int32_t count)
{
    ui::inventoryUi::open(rig.inventory, rig.world);
    // Filled by hand, because a drop in this rig gives at once without the dialog. The order is
    // giver, receiver, item, the most that can be given and the count chosen.
    rig.inventory.countDialog = {rig.hero, rig.friendHero, &item, maximum, count};
    rig.inventory.countDialogOpen = true;
}

// A failed ASSERT leaves only this helper, so the checks after it in the test still run.
void click(InventoryRig& rig, float x, float y, int times = 1)
{
    for (int one = 0; one < times; ++one)
        ASSERT_TRUE(ui::inventoryUi::countDialogClick(rig.inventory, rig.world, x, y).ok());
}

// Every row starts at a count of 1 with a maximum of 3. Five clicks on plus would make 6 and stop
// at 3; four on minus would make -3 and stop at 0.
TEST(InventoryGiving, PlusStopsAtTheMaximumAndMinusAtZero)
{
    struct Row {
        float x, y;
        int times;
        int32_t count;
    };
    // The last row is the point where Cancel and the plus arrow overlap. As plus it would give 2;
    // Cancel goes first and empties the dialog, so the count reads 0.
    const std::vector<Row> rows = {
        {kPlusX, kPlusY, 5, 3}, {kMinusX, kMinusY, 4, 0}, {393, 290, 1, 2}, {365, 280, 1, 0},
    };
    for (const Row& row : rows) {
        InventoryRig rig;
        Object* ammo = rig.item({"ammo", 10, 1, "Hero", 7, 3});
        openCountDialog(rig, *ammo, 3, 1);
        click(rig, row.x, row.y, row.times);
        EXPECT_EQ(rig.inventory.countDialog.count, row.count) << row.x << "," << row.y;
    }
    // The same point once more, now to see that the dialog is closed and that only one sound is
    // played.
    InventoryRig rig;
    Object* ammo = rig.item({"ammo", 10, 1, "Hero", 7, 3});
    openCountDialog(rig, *ammo, 3, 1);
    click(rig, 365, 280);  // in the plus arrow's range too: it is Cancel
    EXPECT_FALSE(rig.inventory.countDialogOpen);
    EXPECT_EQ(rig.takeSounds(), std::vector<std::string>{"invbuttonweapons"});
}

// What moves is the smaller of the count chosen and what the stack holds: 5 of 12 leaves 7, while
// 5 of 3 moves 3 and leaves 0. Giver and receiver together keep the same total in every row.
TEST(InventoryGiving, AcceptingMovesTheChosenCountOfAStack)
{
    struct Row {
        std::string_view what;
        int32_t held;
        int32_t place;
        int32_t chosen;
        int32_t giverAfter, receiverAfter, placeAfter;
        std::vector<std::string> notes;
    };
    const std::vector<Row> rows = {
        {"part of a stack", 12, 1, 5, 7, 5, 1, {}},
        {"no more than the stack holds", 3, 1, 5, 0, 3, 1, {}},
        {"nothing for 0", 12, 1, 0, 12, 0, 1, {}},
        {"a whole stack from the hand goes back, the stance reset", 4, 11, 4, 0, 4, 1, {"Hero:none", "Hero:idle"}},
    };
    for (const Row& row : rows) {
        InventoryRig rig;
        Object* ammo = rig.item({"ammo", 10, row.place, "Hero", 7, row.held});
        // The friend already has a stack of the same number, empty here, so its count afterwards
        // is exactly what was moved.
        Object* theirs = rig.item({"theirs", 10, 1, "Friend", 7, 0});
        Object* sword = rig.item({"sword", 0, 11, "Hero", 9, 1, HostKind::Weapon});
        // The hand holds one item, so the sword makes room when the ammunition starts there.
        if (row.place == 11) objectVars::setPlace(*sword, 1);
        openCountDialog(rig, *ammo, row.held, row.chosen);
        // Opening the screen may leave notes of its own; only those made by accepting are
        // compared.
        rig.notes.notes.clear();
        click(rig, kAcceptX, kAcceptY);
        EXPECT_EQ(InventoryRig::count(*ammo), row.giverAfter) << row.what;
        EXPECT_EQ(InventoryRig::count(*theirs), row.receiverAfter) << row.what;
        EXPECT_EQ(InventoryRig::place(*ammo), row.placeAfter) << row.what;
        EXPECT_EQ(rig.notes.notes, row.notes) << row.what;
        EXPECT_FALSE(rig.inventory.countDialogOpen) << row.what;
        // The item in the hand is shown afterwards: the sword, or nothing when the ammunition that
        // was held there has gone.
        EXPECT_EQ(rig.inventory.shown, row.place == 11 ? nullptr : sword) << row.what;
    }
}

// Objects that do not stack are given one by one. Of the hero's three ropes two are asked for, and
// both come from the backpack, so the one in the hand stays. When it is the last one left it goes
// too, lands in the friend's backpack, and nothing is shown any more.
TEST(InventoryGiving, AcceptingMovesSingleObjectsBackpackFirst)
{
    InventoryRig rig;
    Object* held = rig.item({"rope1", 0, 11, "Hero", 34});
    Object* first = rig.item({"rope2", 0, 1, "Hero", 34});
    Object* second = rig.item({"rope3", 0, 1, "Hero", 34});
    // The friend's own rope of the same number must not be taken for one of the hero's.
    Object* other = rig.item({"rope4", 0, 1, "Friend", 34});
    openCountDialog(rig, *first, 3, 2);
    click(rig, kAcceptX, kAcceptY);
    EXPECT_EQ(InventoryRig::owner(*first), "Friend");
    EXPECT_EQ(InventoryRig::owner(*second), "Friend");
    EXPECT_EQ(InventoryRig::owner(*held), "Hero");
    EXPECT_EQ(InventoryRig::place(*held), 11);
    EXPECT_EQ(InventoryRig::owner(*other), "Friend");
    EXPECT_EQ(rig.inventory.shown, held);

    openCountDialog(rig, *held, 1, 1);
    click(rig, kAcceptX, kAcceptY);
    EXPECT_EQ(InventoryRig::owner(*held), "Friend");
    EXPECT_EQ(InventoryRig::place(*held), 1);
    EXPECT_EQ(rig.inventory.shown, nullptr);
}

// A new stack is named after its receiver and the ammunition's number, here Friend_am_7. That name
// belongs to another object, so _2 is added and the other object is left alone.
TEST(InventoryGiving, AReceiversStackIsFoundOrMadeUnderAFreeName)
{
    InventoryRig rig;
    Object* ammo = rig.item({"ammo", 10, 1, "Hero", 7, 12});
    // Another hero holds a stack under the name Friend's would take.
    Object* taken = rig.item({"Friend_am_7", 10, 1, "Hero", 8, 2});
    openCountDialog(rig, *ammo, 12, 5);
    click(rig, kAcceptX, kAcceptY);
    // Looked up by name, as accepting returns no pointer to what it made.
    Object* made = rig.world.runtime.findObject("Friend_am_7_2");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(InventoryRig::count(*made), 5);
    EXPECT_EQ(InventoryRig::owner(*made), "Friend");
    EXPECT_EQ(InventoryRig::place(*made), 1);
    // 12 - 5: the giver loses what the new stack received.
    EXPECT_EQ(InventoryRig::count(*ammo), 7);
    EXPECT_EQ(InventoryRig::count(*taken), 2);
    // The next give finds the stack made, once its class set it up as ammunition.
    (void)setVarInt<"kind">(*made, 10);
    (void)setVarInt<"classic_id">(*made, 7);
    const Result<Object*> again = level::ammoStackFor(rig.world, *rig.friendHero, *ammo);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, made);
}

// The suffix _am_7 has 5 bytes, so the name would need 92 + 5 = 97. The receiver's stack has to
// exist before the giver's count goes down, or the 5 would be lost. The dialog closes all the same
// and the click returns no error.
TEST(InventoryGiving, NoStackNameFitsSoNothingMoves)
{
    const std::string longName(92, 'r');  // with "_am_7" past 96 bytes
    InventoryRig rig("Hero", longName);
    Object* ammo = rig.item({"ammo", 10, 1, "Hero", 7, 12});
    openCountDialog(rig, *ammo, 12, 5);
    click(rig, kAcceptX, kAcceptY);
    EXPECT_EQ(InventoryRig::count(*ammo), 12);
    EXPECT_FALSE(rig.inventory.countDialogOpen);
    EXPECT_EQ(rig.world.runtime.findObject(longName + "_am_7"), nullptr);
}

// The kept pointers go bad when their World is destroyed, and comparing addresses cannot show it,
// since a new World may lie exactly where the old one was. The generation differs, and that is how
// the inventory can tell that it must let go.
TEST(InventoryWorlds, AWorldMadeAgainAtTheSameAddressDropsWhatWasKept)
{
    // Kept outside the rig, so it outlives the Worlds it points into.
    ui::InventoryUi inventory;
    // An optional builds each rig in its own storage, which puts the second World where the first
    // one was.
    std::optional<InventoryRig> rig;
    rig.emplace();
    const World* first = &rig->world;
    const uint64_t firstGeneration = rig->world.generation;
    Object* potion = rig->item({"potion", 20});
    ui::inventoryUi::open(inventory, rig->world);
    ui::inventoryUi::startDrag(inventory, rig->world, *potion);
    openCountDialog(*rig, *potion, 1, 1);
    // The helper fills the rig's own inventory, so the dialog is copied into the one that outlives
    // it.
    inventory.countDialog = rig->inventory.countDialog;
    inventory.countDialogOpen = true;
    // From here on the item dragged and the dialog's heroes and item are dangling, so the next
    // call must drop them before it follows any of them.
    rig.reset();
    rig.emplace();
    EXPECT_NE(rig->world.generation, firstGeneration);
    if (&rig->world != first) GTEST_LOG_(INFO) << "the second World took another address";
    // Neither the press nor the close reaches the items of the World that went.
    ASSERT_TRUE(ui::inventoryUi::press(inventory, rig->world, 40, 90).ok());
    EXPECT_EQ(inventory.dragged, nullptr);
    EXPECT_EQ(inventory.shown, nullptr);
    EXPECT_FALSE(inventory.countDialogOpen);
    EXPECT_EQ(inventory.countDialog.item, nullptr);
    // The second half repeats this for close, which would otherwise put the dragged item back and
    // so write to an object that is gone.
    ui::inventoryUi::startDrag(inventory, rig->world, *rig->item({"potion", 20}));
    rig.reset();
    rig.emplace();
    ui::inventoryUi::close(inventory, rig->world);
    EXPECT_EQ(inventory.dragged, nullptr);
    EXPECT_FALSE(inventory.screenOpen);
}

// The button is decided by where the press and the release fall. Two different points on the close
// bar still count as one button, while a press on the close bar released on Skills gives None and
// leaves the screen open.
TEST(InventoryButtons, TheCloseBarAndSkillsButtonActOnlyWhenPressedOnToo)
{
    struct Row {
        float pressX, pressY, releaseX, releaseY;
        ui::PanelButton result;
        bool open;
    };
    const std::vector<Row> rows = {
        {100, 460, 400, 470, ui::PanelButton::Close, false},
        {550, 460, 560, 465, ui::PanelButton::Skills, true},
        {100, 460, 550, 460, ui::PanelButton::None, true},
    };
    for (const Row& row : rows) {
        InventoryRig rig;
        ui::inventoryUi::open(rig.inventory, rig.world);
        ASSERT_TRUE(ui::inventoryUi::press(rig.inventory, rig.world, row.pressX, row.pressY).ok());
        // Called before the screen is checked, because the release on the close bar is what closes
        // it; Skills is only reported to the caller and the screen stays.
        EXPECT_EQ(ui::inventoryUi::panelButton(rig.inventory, rig.world, row.releaseX, row.releaseY), row.result);
        EXPECT_EQ(rig.inventory.screenOpen, row.open);
    }
}

} // namespace
} // namespace qm
