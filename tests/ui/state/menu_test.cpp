// The menu's pages as data: what each key or click on each page does to the
// page, the selection and the game action asked for, where the items stand,
// the slider steps and the texts the items show.
#include "ui/state/menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qm::ui {
namespace {

// Every letter, digit and blank 20 wide: 14 a byte once the overlap is taken.
TextureFontLayout plainFont()
{
    TextureFontLayout font;
    // The counter is an int so that it can reach 256 and end the loop. Codes outside the set keep
    // their default glyph entry.
    for (int c = 0; c < 256; ++c)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == ':')
            font.glyphs[static_cast<size_t>(c)] = {0, 0, 20, 20, 0, true};
    return font;
}

// The menu's links are pointers into this object, so it has to outlive the Menu built on it. In
// return a test can change a value after the menu is made and the next call sees it.
struct Options {
    float sfx = 1.0f, music = 1.0f, voice = 1.0f;
    bool shadows = true;
    float gamma = 100.0f;
    MenuLinks links() { return {{&sfx, &music, &voice}, &shadows, &gamma}; }
};

// Choose and Click go through the Menu and can return an action. The other four are free functions
// on the state alone, so for them the action stays at its default.
enum class Input : uint8_t { Choose, Click, Up, Down, Back, Escape };

// One row is a starting state, one input and the state wanted afterwards; a wanted action of 0
// means that nothing is asked of the game.
struct Row {
    const char* name;
    uint8_t page;
    uint8_t selected;
    bool inGame;
    bool typing;
    Input input;
    uint8_t wantPage;
    uint8_t wantSelected; // of the page the row starts on
    uint8_t wantAction;
    int32_t wantArgument;
};

TEST(Menu, KeysAndClicksOnEachPageGiveThePageSelectionAndAction)
{
    const TextureFontLayout font = plainFont();
    // Slot 4 has a name and slot 5 has none, which is why loading 4 gives an action with argument
    // 4 and loading 5 gives nothing. On the save page the first choice of slot 4 starts the typing
    // and the second saves. While a name is typed, neither the back item 30 nor the back key
    // leaves the page. Going up from item 0 of the main page lands on its last item, 3.
    const Row rows[] = {
        {"new game", kMainPage, 0, false, false, Input::Choose, kMainPage, 0, 1, 0},
        {"exit game", kMainPage, 3, false, false, Input::Choose, kMainPage, 3, 4, 0},
        {"load opens its page", kMainPage, 1, false, false, Input::Choose, kLoadPage, 1, 0, 0},
        {"options", kMainPage, 2, false, false, Input::Click, kOptionsPage, 2, 0, 0},
        {"up from the first wraps", kMainPage, 0, false, false, Input::Up, kMainPage, 3, 0, 0},
        {"resume", kInGamePage, 0, true, false, Input::Choose, kInGamePage, 0, 2, 0},
        {"new game in a game", kInGamePage, 1, true, false, Input::Click, kInGamePage, 1, 1, 0},
        {"save opens its page", kInGamePage, 3, true, false, Input::Choose, kSavePage, 3, 0, 0},
        {"quit in a game", kInGamePage, 5, true, false, Input::Click, kInGamePage, 5, 4, 0},
        {"back to the main page", kOptionsPage, 3, false, false, Input::Choose, kMainPage, 3, 0, 0},
        {"back to the game's page", kOptionsPage, 3, true, false, Input::Click, kInGamePage, 3, 0, 0},
        {"sound options back", kSoundPage, 3, true, false, Input::Choose, kOptionsPage, 3, 0, 0},
        {"graphics escape", kGraphicsPage, 0, true, false, Input::Escape, kOptionsPage, 0, 0, 0},
        {"credits from options", kOptionsPage, 2, false, false, Input::Choose, kCreditsPage, 2, 0, 0},
        {"a named load slot", kLoadPage, 4, true, false, Input::Choose, kLoadPage, 4, 6, 4},
        {"a free load slot", kLoadPage, 5, true, false, Input::Click, kLoadPage, 5, 0, 0},
        {"load back", kLoadPage, 30, false, false, Input::Choose, kMainPage, 30, 0, 0},
        {"naming a slot", kSavePage, 4, true, false, Input::Choose, kSavePage, 4, 0, 0},
        {"the named slot saves", kSavePage, 4, true, true, Input::Choose, kSavePage, 4, 5, 4},
        {"back while typing", kSavePage, 30, true, true, Input::Choose, kSavePage, 30, 0, 0},
        {"backspace key while typing is no back", kSavePage, 4, true, true, Input::Back, kSavePage, 4, 0, 0},
        {"down into the next five rows", kSavePage, 4, true, false, Input::Down, kSavePage, 5, 0, 0},
    };
    for (const Row& row : rows) {
        // State, options and menu are made anew for each row, so no row depends on the ones before
        // it.
        MenuState state;
        state.open = true;
        state.page = row.page;
        // One column sets both flags. Rows that have it return from the options to the in-game
        // page, the others to the main page.
        state.savingAllowed = row.inGame;
        state.openedFromGame = row.inGame;
        state.selectedItem[row.page] = row.selected;
        state.slotNames[4] = "by the gate";
        // Typing is set up by hand, as if slot 4 had already been chosen once.
        if (row.typing) {
            state.wantsTextEntry = true;
            state.typedSlot = 4;
        }
        // Five rows show at a time and a click reaches only those. The scroll therefore puts the
        // selected row last among them: 5 gives first row 1, and 30 gives first row 26.
        if (row.page == kLoadPage || row.page == kSavePage)
            state.scroll[row.page] = static_cast<uint16_t>(row.selected >= 5 ? row.selected - 4 : 0);
        Options options;
        Menu menu(state, &font, nullptr, options.links());
        MenuAction action;
        switch (row.input) {
        case Input::Choose: action = menu.applyAction(menu.items()[row.selected]); break;
        // Items are centred on x 320. Ten above an item's y is still inside its band: on the main
        // page item 0 stands at 220 and is hit down to 228, while 229 already belongs to item 1.
        case Input::Click: action = menu.clickItem({320.0f, menu.itemY(row.selected) - 10.0f}); break;
        case Input::Up: moveSelection(state, -1); break;
        case Input::Down: moveSelection(state, 1); break;
        case Input::Back: back(state); break;
        case Input::Escape: escape(state); break;
        }
        EXPECT_EQ(state.page, row.wantPage) << row.name;
        // The page may have changed by now, and each page has its own selection, so the starting
        // page is the index here.
        EXPECT_EQ(state.selectedItem[row.page], row.wantSelected) << row.name;
        EXPECT_EQ(action.action, row.wantAction) << row.name;
        EXPECT_EQ(action.argument, row.wantArgument) << row.name;
    }
}

// One menu is taken through the whole save: opening the page, the first choice that starts the
// typing and the second that saves. The menu works on the caller's state, so the test can move it
// between pages by setting the page directly.
TEST(Menu, SavingAFreshSlotTypesANameAndTheSecondChoiceSavesIt)
{
    MenuState state;
    state.open = true;
    state.page = kInGamePage;
    state.savingAllowed = true;
    state.lastSlot = 7;
    state.lastSlotValid = true;
    state.slotNames[7] = "a name longer than fifteen";
    Options options;
    Menu menu(state, nullptr, nullptr, options.links());
    // Resume and save are items 0 and 3 of the six; the count drops to five once saving is not
    // allowed.
    ASSERT_EQ(menu.items().size(), 6u);
    EXPECT_EQ(menu.items()[0].label, "resume");
    EXPECT_EQ(menu.items()[3].label, "save");
    (void)menu.applyAction(menu.items()[3]);
    // The page opens on the slot saved last.
    EXPECT_EQ(state.page, kSavePage);
    // The last slot is used because it is marked valid; it becomes both the selection and the
    // first visible row.
    EXPECT_EQ(state.selectedItem[kSavePage], 7);
    EXPECT_EQ(state.scroll[kSavePage], 7);
    // Choosing a slot for the first time asks nothing of the game yet; it opens the text entry,
    // filled with the slot's old name.
    EXPECT_EQ(menu.applyAction(menu.items()[7]).action, 0);
    EXPECT_TRUE(state.wantsTextEntry);
    // The old name is cut to 15 bytes. The typed length bounds the text, so the string is built
    // from pointer and length.
    EXPECT_EQ(std::string(state.typedName.data(), state.typedLength), "a name longer t");
    // While a slot is being named its item shows the typed text, not the stored name.
    EXPECT_EQ(menu.itemText(menu.items()[7]), "a name longer t");
    const MenuAction saved = menu.applyAction(menu.items()[7]);
    EXPECT_EQ(saved.game(), GameAction::Save);
    EXPECT_EQ(saved.argument, 7);
    // Opening a page ends the typing.
    state.page = kInGamePage;
    (void)menu.applyAction(menu.items()[3]);
    EXPECT_FALSE(state.wantsTextEntry);

    state.savingAllowed = false;
    state.page = kInGamePage;
    // The item list follows the state at the time of the call; the same menu object now gives one
    // item fewer.
    EXPECT_EQ(menu.items().size(), 5u);
}

// Positions follow from the page, its scroll and, if given, a start and spacing passed to the
// constructor. Hit testing is the reverse and has to agree with them, including at the edges.
TEST(Menu, ItemsStandWhereThePageAndScrollPutThem)
{
    const TextureFontLayout font = plainFont();
    MenuState state;
    Options options;
    Menu menu(state, &font, nullptr, options.links());
    state.page = kSoundPage;
    EXPECT_FLOAT_EQ(menu.itemY(0), 314.0f);
    state.page = kMainPage;
    // Items are 47 apart from 220: 220 + 3 × 47 = 361.
    EXPECT_FLOAT_EQ(menu.itemY(3), 361.0f);
    // The last argument replaces the page's start and spacing: 100 + 2 × 30 = 160.
    Menu spaced(state, &font, nullptr, options.links(), {100.0f, 30.0f});
    EXPECT_FLOAT_EQ(spaced.itemY(2), 160.0f);

    // "new game": 8 bytes, 112 wide, from 264 to 376; reachable 32 beside.
    EXPECT_EQ(menu.itemAt({232.0f, 220.0f}), 0u);
    // Both edges are inclusive: 376 + 32 = 408 still hits, as does 264 − 32 = 232, while 231 does
    // not.
    EXPECT_EQ(menu.itemAt({408.0f, 228.0f}), 0u);
    EXPECT_EQ(menu.itemAt({231.0f, 220.0f}), std::nullopt);
    // The bands touch without a gap, so one row below the end of item 0 is already item 1.
    EXPECT_EQ(menu.itemAt({320.0f, 229.0f}), 1u);
    // A click beside the items gives nothing and keeps the selection.
    state.selectedItem[kMainPage] = 2;
    EXPECT_EQ(menu.clickItem({20.0f, 220.0f}).action, 0);
    EXPECT_EQ(state.selectedItem[kMainPage], 2);

    // With the first visible row 40 only rows 26 to 30 are live.
    state.page = kLoadPage;
    state.scroll[kLoadPage] = 40;
    // The page has 31 items and shows five, so a scroll of 40 is held at 31 − 5 = 26, and that row
    // takes the first place at 267.
    EXPECT_FLOAT_EQ(menu.itemY(26), 267.0f);
    EXPECT_EQ(menu.itemAt({320.0f, 267.0f}), 26u);
    EXPECT_EQ(menu.itemAt({320.0f, 267.0f + 4 * 47.0f}), 30u);
    // Row 25 would stand here but is scrolled out, so the point hits nothing.
    EXPECT_EQ(menu.itemAt({320.0f, 267.0f - 47.0f}), std::nullopt);

    state.page = kCreditsPage;
    // The credits have no items, so every point misses and a click has to cope with an empty list.
    EXPECT_TRUE(menu.items().empty());
    EXPECT_EQ(menu.itemAt({320.0f, 267.0f}), std::nullopt);
    EXPECT_EQ(menu.clickItem({320.0f, 267.0f}).action, 0);
}

// The stepping changes the linked option itself, for the selected item of the open page. The
// checks run on one state in sequence, so direction, selection and held arrow carry over until a
// line changes them.
TEST(Menu, SlidersStepTheirValueWithinBoundsAndFlagTheChange)
{
    MenuState state;
    Options options;
    Menu menu(state, nullptr, nullptr, options.links());
    state.page = kSoundPage;
    state.selectedItem[kSoundPage] = 1; // sfx
    // A step is 0.01, so 0.995 would pass 1 and is held there.
    options.sfx = 0.995f;
    state.sliderDirection = 1;
    menu.stepSlider();
    EXPECT_FLOAT_EQ(options.sfx, 1.0f);
    EXPECT_TRUE(state.optionsChanged);
    options.sfx = 0.0f;
    state.sliderDirection = -1;
    menu.stepSlider();
    EXPECT_FLOAT_EQ(options.sfx, 0.0f);
    // NaN fails every comparison, so a plain clamp would let it through. The step has to put 1.0
    // in its place, here even with the direction still at −1.
    options.music = NAN;
    state.selectedItem[kSoundPage] = 0;
    menu.stepSlider();
    EXPECT_FLOAT_EQ(options.music, 1.0f);
    // A held arrow wins over the key.
    state.heldArrow = 1;
    // The key direction is still −1 while the held arrow is 1; the value rises from 0.5 to 0.51,
    // so the arrow decided.
    options.music = 0.5f;
    menu.stepSlider();
    EXPECT_FLOAT_EQ(options.music, 0.51f);

    state.heldArrow = 0;
    state.page = kGraphicsPage;
    state.selectedItem[kGraphicsPage] = 1;
    // The upper bound of gamma is 400: the step from 398 is cut off there, and another one leaves
    // it unchanged.
    options.gamma = 398.0f;
    state.sliderDirection = 1;
    menu.stepSlider();
    EXPECT_FLOAT_EQ(options.gamma, 400.0f);
    menu.stepSlider();
    EXPECT_FLOAT_EQ(options.gamma, 400.0f);

    // The switch flips on an arrow key, and the key is used up.
    state.selectedItem[kGraphicsPage] = 0;
    // The flag is still set from the slider steps above, so it is cleared to show that the switch
    // sets it by itself.
    state.optionsChanged = false;
    menu.stepSlider();
    EXPECT_FALSE(options.shadows);
    EXPECT_TRUE(state.optionsChanged);
    // The direction goes back to 0 after a flip. Without that, a key held down would flip the
    // switch again on every step; the next call shows that it stays put.
    EXPECT_EQ(state.sliderDirection, 0);
    menu.stepSlider();
    EXPECT_FALSE(options.shadows);

    // Without links nothing changes.
    MenuState bare;
    bare.page = kSoundPage;
    bare.sliderDirection = 1;
    // Empty links hold null pointers; stepping must neither follow them nor report a change.
    Menu unlinked(bare, nullptr, nullptr, {});
    unlinked.stepSlider();
    EXPECT_FALSE(bare.optionsChanged);
}

// Texts are put together at each call from the text map, the linked values and the slot names, so
// one menu shows every change made between the calls.
TEST(Menu, ItemTextsShowValuesNamesAndClassicTexts)
{
    const TextureFontLayout font = plainFont();
    core::TextMap texts;
    texts.put(311, "leer");
    texts.put(316, "musik");
    texts.put(326, "");
    MenuState state;
    Options options;
    // Volumes show as percent, so 0.505 gives 50.5, rounded to 51. Gamma shows as it is, 102.5
    // rounded to 103.
    options.music = 0.505f;
    options.gamma = 102.5f;
    Menu menu(state, &font, &texts, options.links());
    state.page = kSoundPage;
    EXPECT_EQ(menu.itemText(menu.items()[0]), "musik    51");
    // No text was put for this item, so the built-in label stays; the value 1.0 shows as 100.
    EXPECT_EQ(menu.itemText(menu.items()[1]), "sfx volume    100");
    state.page = kGraphicsPage;
    EXPECT_EQ(menu.itemText(menu.items()[0]), "shadows: enabled");
    options.shadows = false;
    EXPECT_EQ(menu.itemText(menu.items()[0]), "shadows: disabled");
    EXPECT_EQ(menu.itemText(menu.items()[1]), "gamma    103");
    state.page = kSavePage;
    // An unnamed slot shows the text for empty and its number counted from 1, so index 3 reads 4.
    // A name replaces both.
    EXPECT_EQ(menu.itemText(menu.items()[3]), "leer 4");
    state.slotNames[3] = "L03";
    EXPECT_EQ(menu.itemText(menu.items()[3]), "L03");
    EXPECT_EQ(menu.itemText(menu.items()[30]), "back");
    // Without links there is no value to show: the switch keeps its label with colon and blank,
    // the slider only its bare label.
    Menu unlinked(state, &font, nullptr, {});
    state.page = kGraphicsPage;
    EXPECT_EQ(unlinked.itemText(unlinked.items()[0]), "shadows: ");
    EXPECT_EQ(unlinked.itemText(unlinked.items()[1]), "gamma");

    // The arrows of the selected slider: "gamma    103" is 12 bytes, 168 wide.
    state.selectedItem[kGraphicsPage] = 1;
    const auto arrows = menu.sliderArrows();
    ASSERT_TRUE(arrows.has_value());
    const float y = menu.itemY(1);
    // The line starts at (640 − 168) / 2 = 236. The left arrow at 236 + 112 − 23 = 325 ends at
    // 357, in the gap between the label, which ends at 306, and the number, which starts at 362.
    // The right one starts 7 past the end of the line, at 411.
    EXPECT_EQ((*arrows)[0], (platform::FRect{236.0f + 8 * 14.0f - 23.0f, y - 32.0f, 32.0f, 32.0f}));
    EXPECT_EQ((*arrows)[1], (platform::FRect{236.0f + 168.0f + 7.0f, y - 32.0f, 32.0f, 32.0f}));
    state.selectedItem[kGraphicsPage] = 0;
    // Item 0 is the switch, not a slider, so it has no arrows even when selected.
    EXPECT_FALSE(menu.sliderArrows().has_value());
}

TEST(Menu, ChoosingAnEmptyLoadSlotOnlyPlaysTheAcceptSound)
{
    MenuState state;
    state.page = kLoadPage;
    Options options;
    Menu menu(state, nullptr, nullptr, options.links());
    // A fresh state has no slot names, so item 2 is an empty slot.
    const MenuAction action = menu.applyAction(menu.items()[2]);
    EXPECT_EQ(action.action, 0);
    EXPECT_EQ(state.queuedSounds, menu_sound::kAccept);
    EXPECT_EQ(state.page, kLoadPage);
}

} // namespace
} // namespace qm::ui
