// Clicks on the small windows over the play view: the safe's keypad typing
// and entering its code, the loot window's ticks and buttons (also on a
// panel moved up to keep its buttons in the frame) with the taking of what a
// box holds, and the examine menu's buttons.
#include "ui/play/examine_clicks.h"
#include "ui/play/keypad_click.h"
#include "ui/play/loot_clicks.h"

#include "core/creation/item_world.h"
#include "ui/dialogs/action_dialog.h"
#include "ui/dialogs/loot_dialog.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::ItemWorld;

// The centre of keypad key 0 to 11: three columns of 42 pixels from
// (259, 124), four rows.
platform::FPoint keyCentre(uint8_t key)
{
    // Half a key, 21 pixels, is added to the corner, giving 280 and 145. The division is done in
    // integers to get the row: key 4 is column 1, row 1, at (322, 187).
    return {280.0f + 42.0f * static_cast<float>(key % 3), 145.0f + 42.0f * static_cast<float>(key / 3)};
}

// Sets the pressed key directly in place of a mouse press, then releases at the centre of
// `released`. Passing two different keys plays a press that slid off its key.
Result<bool> clickKey(ui::KeypadState& keypad, World& world, uint8_t pressed, uint8_t released)
{
    keypad.pressedKey = static_cast<int8_t>(pressed);
    return ui::play::keypadClick(keypad, world, keyCentre(released));
}

// The digits are stored as numbers 0 to 9, not characters, and those past typedCount are left out.
std::string typed(const ui::KeypadState& keypad)
{
    std::string out;
    for (uint8_t at = 0; at < keypad.typedCount; ++at) out += static_cast<char>('0' + keypad.digits[at]);
    return out;
}

// Names in the order they were queued. Nothing is cleared, so a later call also returns the sounds
// of earlier clicks in the same test.
std::vector<std::string> queuedSounds(const World& world)
{
    std::vector<std::string> out;
    for (const SoundRequest& sound : world.sound.sounds) out.emplace_back(sound.name);
    return out;
}

TEST(KeypadClicks, TheEighthDigitEntersTheCodeOnceAndClosesTheKeypad)
{
    ItemWorld items;
    ASSERT_NE(items.world, nullptr);
    World& world = *items.world;
    ASSERT_NE(items.attach("safe", "CodeTally"), nullptr);
    world.openSafe = &items.object("safe");
    ui::KeypadState keypad;
    // Keys 0 to 7 type the digits 1 to 8. The eighth fills the code and enters it without a
    // further key.
    for (uint8_t key = 0; key < 8; ++key) {
        const Result<bool> taken = clickKey(keypad, world, key, key);
        ASSERT_TRUE(taken);
        EXPECT_TRUE(*taken);
    }
    EXPECT_EQ(keypad.typedCount, 0);
    EXPECT_EQ(keypad.pressedKey, ui::KeypadState::kNoKey);
    EXPECT_EQ(world.openSafe, nullptr);
    // The safe's own variables and the attached component each count the code and keep its value,
    // so a code entered twice would show up as 2.
    EXPECT_EQ(items.var("safe", "checkcode"), "1");
    EXPECT_EQ(items.var("safe", "entered"), "12345678");
    EXPECT_EQ(items.componentVar("safe", "codes"), "1");
    EXPECT_EQ(items.componentVar("safe", "last"), "12345678");
    EXPECT_EQ(world.containerOpeningPending, 0);
}

// Keys 0 to 8 type 1 to 9, key 9 deletes the last digit, key 10 types 0 and key 11 clears. So {3,
// 3}, {4, 4}, {9, 9} types 4 and 5, then drops the 5.
TEST(KeypadClicks, KeysTypeDeleteAndClearOnlyWhereTheyWerePressed)
{
    struct Click {
        uint8_t pressed, released;
    };
    const struct {
        std::string_view what;
        std::vector<Click> clicks;
        std::string digits;
        // The answer to the last click. A delete with nothing to delete still counts as taken; a
        // release on another key does not.
        bool lastTaken;
    } cases[] = {
        {"pressed on one key, released on another", {{0, 1}}, "", false},
        {"delete with nothing typed", {{9, 9}}, "", true},
        {"zero and nine", {{10, 10}, {8, 8}}, "09", true},
        {"delete the last", {{3, 3}, {4, 4}, {9, 9}}, "4", true},
        {"clear all", {{3, 3}, {4, 4}, {11, 11}}, "", true},
    };
    for (const auto& c : cases) {
        ItemWorld items;
        ASSERT_NE(items.world, nullptr);
        items.world->openSafe = &items.object("safe");
        ui::KeypadState keypad;
        bool taken = false;
        for (const Click& click : c.clicks) {
            const Result<bool> answer = clickKey(keypad, *items.world, click.pressed, click.released);
            ASSERT_TRUE(answer) << c.what;
            taken = *answer;
        }
        EXPECT_EQ(typed(keypad), c.digits) << c.what;
        EXPECT_EQ(taken, c.lastTaken) << c.what;
        EXPECT_EQ(items.var("safe", "checkcode"), "0") << c.what;
    }
    // A release off the keypad is not taken, but it must still forget the pressed key, or that
    // press would linger into a later click.
    ui::KeypadState outside;
    outside.pressedKey = 4;
    ItemWorld items;
    ASSERT_NE(items.world, nullptr);
    EXPECT_FALSE(*ui::play::keypadClick(outside, *items.world, {10.0f, 10.0f}));
    EXPECT_EQ(outside.pressedKey, ui::KeypadState::kNoKey);
}

TEST(KeypadClicks, TheCodeOfTheTypedDigits)
{
    ui::KeypadState keypad;
    // The first digit is the most significant, so leading zeros vanish: 00000042 is 42.
    keypad.digits = {0, 0, 0, 0, 0, 0, 4, 2};
    keypad.typedCount = 8;
    EXPECT_EQ(ui::play::keypadCode(keypad), 42);
    keypad.digits = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(ui::play::keypadCode(keypad), 99999999);
}

class LootClicks : public ::testing::Test {
protected:
    ItemWorld items;
    ui::InventoryUi inventory;

    // Opens the loot window on the trunk with the hero as the taker. A failed assertion here keeps
    // the test body from running.
    void SetUp() override
    {
        ASSERT_NE(items.world, nullptr);
        World& world = *items.world;
        world.containerWindowOpen = 1;
        world.containerWindow = {&items.object("trunk"), &items.object("hero")};
    }

    // Uses the same anchor and the same 0 offset as click(), so positions taken from it match what
    // the click sees. `entries` must be the number the window shows at that moment, since the
    // panel's layout depends on it.
    ui::LootLayout layout(uint32_t entries) const { return ui::lootLayout(ui::lootAnchorX(*items.world), 0.0f, entries); }

    void click(float x, float y) { ui::play::lootClick(inventory, *items.world, {x, y}, 0.0f); }
};

TEST_F(LootClicks, TakingTheLastThingEmptiesTheBox)
{
    World& world = *items.world;
    Object& trunk = items.object("trunk");
    // Taking a thing changes both sides: the trunk's count drops from 2 to 1, and the flask gets
    // the hero as owner and place 1. The trunk's action stays 7 while something is left, and turns
    // to 2 with the last thing.
    ui::play::takeLootItem(world, trunk, items.object("flask"), items.object("hero"));
    EXPECT_EQ(items.var("trunk", "cnt_itm"), "1");
    EXPECT_EQ(items.var("trunk", "action"), "7");
    EXPECT_EQ(items.var("flask", "owner"), "\"hero\"");
    EXPECT_EQ(items.var("flask", "place"), "1");
    ui::play::takeLootItem(world, trunk, items.object("torch"), items.object("hero"));
    EXPECT_EQ(items.var("trunk", "cnt_itm"), "0");
    EXPECT_EQ(items.var("trunk", "action"), "2");
    EXPECT_EQ(queuedSounds(world), (std::vector<std::string>{"takeitems1", "takeitems1"}));
    std::array<Object*, 4> contents{};
    EXPECT_EQ(ui::play::containerContents(world, trunk, contents), 0u);
}

TEST_F(LootClicks, TicksAndTheThreeButtons)
{
    World& world = *items.world;
    // The buttons are 30 pixels apart, so offsets 15, 45 and 75 from panel.buttons hit the middles
    // of Take All, Take Selected and Cancel.
    const ui::LootLayout panel = layout(2);
    const float middle = panel.left + 79.0f;
    // Take Selected with nothing ticked takes nothing and stays open.
    click(middle, panel.buttons + 45.0f);
    EXPECT_EQ(world.containerWindowOpen, 1);
    EXPECT_EQ(items.var("trunk", "cnt_itm"), "2");
    // The second entry's tick, then Take Selected: the flask stays behind.
    click(panel.left + 20.0f, panel.top + 68.0f + 30.0f);
    EXPECT_EQ(inventory.lootSelection, 2u);
    click(middle, panel.buttons + 45.0f);
    // The ticks are dropped with the taking. The entries left behind move up, so an old tick would
    // mark another thing or none.
    EXPECT_EQ(inventory.lootSelection, 0u);
    EXPECT_EQ(world.containerWindowOpen, 1);
    EXPECT_EQ(items.var("torch", "place"), "1");
    EXPECT_EQ(items.var("flask", "place"), "0");
    EXPECT_EQ(items.var("trunk", "cnt_itm"), "1");
    // Take All on the one entry left closes the window.
    const ui::LootLayout one = layout(1);
    click(one.left + 79.0f, one.buttons + 15.0f);
    EXPECT_EQ(world.containerWindowOpen, 0);
    EXPECT_EQ(items.var("trunk", "action"), "2");
    // By click: the empty Take Selected gives the first two, the tick gives invselect, and each
    // taking gives selecthero, takeitems1 and invgive. takeitems1 sounds once per thing taken.
    EXPECT_EQ(queuedSounds(world), (std::vector<std::string>{"selecthero", "invgive", "invselect", "selecthero",
                                                             "takeitems1", "invgive", "selecthero", "takeitems1",
                                                             "invgive"}));
}

TEST_F(LootClicks, TheMovedPanelsCancelIsInReach)
{
    World& world = *items.world;
    Object& trunk = items.object("trunk");
    // Seven more entries, all naming the flask, join the trunk's two to make nine. cnt_itm is not
    // touched here, so it must still read 2 after Cancel.
    for (int index = 3; index <= 9; ++index)
        ASSERT_TRUE(trunk.putVar(world.runtime.worldArena(), "itm_" + std::to_string(index),
                                 VarSlot{Value::ofString("flask"), TypeKind::String}));
    const ui::LootLayout panel = layout(9);
    // Three buttons of 30 pixels end 90 below panel.buttons. That edge has to lie within the 480
    // pixel frame, with half a pixel of slack, for the click at 470 to be of use.
    ASSERT_LT(panel.buttons + 90.0f, 480.5f);
    inventory.lootSelection = 5;
    click(panel.left + 79.0f, 470.0f);
    EXPECT_EQ(world.containerWindowOpen, 0);
    EXPECT_EQ(inventory.lootSelection, 0u);
    EXPECT_EQ(items.var("trunk", "cnt_itm"), "2");
}

TEST(ExamineClicks, AUseRowUsesTheItemAndEveryClickClosesTheMenu)
{
    ItemWorld items;
    ASSERT_NE(items.world, nullptr);
    World& world = *items.world;
    Object& rope = items.object("rope");
    // The rope must belong to the hero before the menu opens, or it would get no row of its own.
    ASSERT_TRUE(rope.putVar(world.runtime.worldArena(), "owner", VarSlot{Value::ofString("hero"), TypeKind::String}));
    ui::InventoryUi inventory;
    // Every click closes the menu, so it is opened anew before each one, on the same altar and
    // hero. That keeps the positions measured once in `view` valid for all three clicks.
    const auto open = [&] { world.examineMenu = {1, &items.object("altar"), &items.object("hero"), 0}; };
    open();
    ui::ActionDialogView view;
    ASSERT_TRUE(ui::actionDialogView(inventory, world, {}, 0.0f, view));
    // Its action, the rope's use and the closing button.
    ASSERT_EQ(view.rows.count, 3u);
    const float middle = static_cast<float>(view.layout.x) + 79.0f;
    // Beside the buttons: closed, nothing used, no sound.
    ASSERT_TRUE(ui::play::examineMenuClick(inventory, world, {}, {middle, view.buttonsTop + 1.0f}, 0.0f));
    EXPECT_EQ(world.examineMenu.open, 0);
    EXPECT_TRUE(world.sound.sounds.empty());
    open();
    ASSERT_TRUE(ui::play::examineMenuClick(inventory, world, {}, {middle, view.buttonsTop + 45.0f}, 0.0f));
    EXPECT_EQ(world.examineMenu.open, 0);
    EXPECT_EQ(items.var("altar", "useitem"), "1");
    EXPECT_EQ(items.var("altar", "used"), "\"rope\"");
    EXPECT_EQ(items.var("altar", "by"), "\"hero\"");
    open();
    // The third row just closes: useitem still reads 1 from the rope, and turnon stays 0 because
    // the altar's own action was not chosen.
    ASSERT_TRUE(ui::play::examineMenuClick(inventory, world, {}, {middle, view.buttonsTop + 75.0f}, 0.0f));
    EXPECT_EQ(world.examineMenu.open, 0);
    EXPECT_EQ(items.var("altar", "useitem"), "1");
    EXPECT_EQ(items.var("altar", "turnon"), "0");
    // One sound for the rope's row and one for the closing button; the click beside them added
    // none.
    EXPECT_EQ(queuedSounds(world), (std::vector<std::string>{"selecthero", "selecthero"}));
}

} // namespace
} // namespace qm
