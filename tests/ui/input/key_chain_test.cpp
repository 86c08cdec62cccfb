// The key-down chain, one table: each row sets the state up, sends its keys
// and checks which step took them and what they left.
#include "input_doubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm::ui {
namespace {

using testing::InputBench;
using testing::keyDown;
using testing::textEvent;
namespace key = platform::key;

// One row runs on a bench of its own. Both functions may be left null, because the loop tests each
// before calling it; an empty std::function would throw when called.
struct KeyCase {
    const char* name;
    std::function<void(InputBench&)> setUp;
    // Sent in order to the same bench. Between two of them only the result of the send is looked
    // at, so a row that needs the state after each key sends further events from its check.
    std::vector<platform::Event> events;
    std::function<void(InputBench&)> check;
};

// Stands alone as a row's set-up and is also called from inside a longer one.
void openGameOverPrompt(InputBench& bench) { bench.resources.promptShown = true; }

// Typing needs all three: the menu open, the save page showing and the text entry wanted. The
// typed length and slot stay as the bench has them, so a row that depends on them sets them
// itself.
void typingSaveName(InputBench& bench)
{
    bench.menu.open = true;
    bench.menu.page = kSavePage;
    bench.menu.wantsTextEntry = true;
}

// The length comes from typedLength, so whatever lies behind it in the buffer does not count. In
// the row on long names, a and b, the letter as the byte c6 and twelve of the seventeen characters
// that follow make 15.
std::string typedName(const MenuState& menu) { return {menu.typedName.data(), menu.typedLength}; }

// Rows share no state and can be reordered or added freely. Where several steps could take the
// same key, a row sets up more than one of them, so that the order of the chain shows.
TEST(KeyChain, EachKeyTakenByItsStep)
{
    const KeyCase cases[] = {
        {"F2 without console rights in play mode does nothing", nullptr, {keyDown(key::kF2)},
         [](InputBench& b) {
             EXPECT_FALSE(b.console.open);
             EXPECT_TRUE(b.consoleLines.lines.empty());
         }},
        {"F2 with --dev opens the console and writes the banner once, however often it opens",
         [](InputBench& b) { b.input.dev = true; },
         {keyDown(key::kF2), keyDown(key::kF2), keyDown(key::kF2)},
         [](InputBench& b) {
             // Three presses, because an odd number leaves the console open when each one switches
             // it: open, closed, open.
             EXPECT_TRUE(b.console.open);
             EXPECT_TRUE(b.host.textInput);
             // An ASSERT inside a row's lambda returns from that lambda only, so the table goes on
             // with the next row. Here it keeps the index below from reading an empty list.
             ASSERT_EQ(b.consoleLines.lines.size(), 1u);
             EXPECT_EQ(b.consoleLines.lines[0], "Quillmoor console - type help");
         }},
        {"a --console command gives the rights in play mode too",
         [](InputBench& b) { b.input.consoleCommands = 1; }, {keyDown(key::kBackquote)},
         [](InputBench& b) { EXPECT_TRUE(b.console.open); }},
        {"F10 six times comes back to the start mode and writes the settings six times",
         [](InputBench& b) { b.settings.scaling = 2; },
         {keyDown(key::kF10), keyDown(key::kF10), keyDown(key::kF10), keyDown(key::kF10), keyDown(key::kF10),
          keyDown(key::kF10)},
         [](InputBench& b) {
             // The start is 2 and each press adds one, with 0 after 5: the modes written are 3, 4,
             // 5, 0, 1 and 2. Six presses are therefore one full round.
             EXPECT_EQ(b.settings.scaling, 2);
             ASSERT_EQ(b.settingsWriter.written.size(), 6u);
             // The settings are written after the step, so the first record already holds 3 and
             // not the 2 it started from.
             EXPECT_EQ(b.settingsWriter.written[0].scaling, 3);
             EXPECT_EQ(b.settingsWriter.written[3].scaling, 0);
             EXPECT_EQ(b.host.notice, "Scaling: fill, smooth");
         }},
        {"in play mode a held d does not defend again",
         [](InputBench& b) { b.play.battle = true; }, {keyDown('d'), keyDown('d', true), keyDown('d', true)},
         [](InputBench& b) { EXPECT_EQ(b.play.defends, 1u); }},
        {"in play mode a held a keeps scrolling", [](InputBench& b) { b.view.scroll = {200.0f, 0.0f}; },
         {keyDown('a'), keyDown('a', true), keyDown('a', true)},
         [](InputBench& b) { EXPECT_FLOAT_EQ(b.view.scroll.x, 200.0f - 3 * 32.0f); }},
        {"Escape ends the video first",
         [](InputBench& b) {
             b.host.video = true;
             // Open underneath the video, so that a key falling through to the next step would
             // show up as a closed dialog.
             b.inventory.countDialogOpen = true;
         },
         {keyDown(key::kEscape)},
         [](InputBench& b) {
             EXPECT_EQ(b.host.videosFinished, 1u);
             EXPECT_TRUE(b.inventory.countDialogOpen);
         }},
        {"then the count dialog, the quick list, the keypad, the scriptlet and at last opens the menu",
         [](InputBench& b) {
             // Everything is open at once and each Escape may close just one thing. A step that
             // let the key run on would leave too few things open for the later presses.
             b.inventory.countDialogOpen = true;
             b.resources.quickList.open = true;
             b.screens.keypad = true;
             // A leftover count, so that the check can tell closing the keypad from closing it and
             // also clearing what was typed.
             b.keypad.typedCount = 3;
             b.play.scriptlet = true;
             b.play.skippable = true;
         },
         {keyDown(key::kEscape), keyDown(key::kEscape), keyDown(key::kEscape), keyDown(key::kEscape)},
         [](InputBench& b) {
             EXPECT_FALSE(b.inventory.countDialogOpen);
             // Exactly one, although four Escapes were sent: once the dialog is closed, the later
             // presses go past it.
             EXPECT_EQ(b.hud.countDialogsClosed, 1u);
             EXPECT_FALSE(b.resources.quickList.open);
             EXPECT_FALSE(b.screens.keypad);
             EXPECT_EQ(b.keypad.typedCount, 0);
             EXPECT_EQ(b.play.scriptletsSkipped, 1u);
             // Four Escapes met four open things, so none was left over to open the menu.
             EXPECT_FALSE(b.menu.open);
         }},
        {"Escape in play with nothing open opens the in-game menu, saving refused in battle",
         [](InputBench& b) {
             b.play.battle = true;
             // A leftover selection from an earlier visit. Opening the menu has to put it back to
             // 0.
             b.menu.selectedItem[2] = 7;
         },
         {keyDown(key::kEscape)},
         [](InputBench& b) {
             EXPECT_TRUE(b.menu.open);
             EXPECT_EQ(b.menu.page, kInGamePage);
             // Follows from the battle set above: the menu still opens, but with saving turned
             // off.
             EXPECT_FALSE(b.menu.savingAllowed);
             // This flag later decides where Escape leads from the load page, so it has to be set
             // at the moment of opening.
             EXPECT_TRUE(b.menu.openedFromGame);
             EXPECT_EQ(b.menu.selectedItem[2], 0);
         }},
        {"Escape on the main menu page does nothing",
         [](InputBench& b) { b.menu.open = true; }, {keyDown(key::kEscape)},
         [](InputBench& b) {
             EXPECT_TRUE(b.menu.open);
             // The set-up names no page, so the row also relies on the bench's menu starting on
             // the main one.
             EXPECT_EQ(b.menu.page, kMainPage);
         }},
        {"the game-over prompt swallows Escape, Space and the game keys",
         [](InputBench& b) {
             openGameOverPrompt(b);
             // With a battle running, the zero counts below come from the prompt and not from the
             // lack of a battle.
             b.play.battle = true;
         },
         {keyDown(key::kEscape), keyDown(key::kSpace), keyDown('x'), keyDown('e'), keyDown('a')},
         [](InputBench& b) {
             EXPECT_TRUE(b.resources.promptShown);
             EXPECT_FALSE(b.menu.open);
             EXPECT_FALSE(b.resources.hudHidden);
             EXPECT_EQ(b.play.defends, 0u);
             EXPECT_EQ(b.play.turnsEnded, 0u);
             // Swallowing a key is not the same as answering: no action may come out of the prompt
             // either.
             EXPECT_TRUE(b.menuActions.actions.empty());
         }},
        {"the prompt's n answers no: the game ends", openGameOverPrompt, {keyDown(key::kDown), keyDown('n')},
         [](InputBench& b) {
             EXPECT_FALSE(b.resources.promptShown);
             // One action for two keys: the Down before the n moves on without answering anything.
             ASSERT_EQ(b.menuActions.actions.size(), 1u);
             EXPECT_EQ(b.menuActions.actions[0].action, kActionEndGame);
         }},
        {"Return on the prompt answers the highlighted choice", openGameOverPrompt,
         {keyDown(key::kReturn)},
         [](InputBench& b) {
             ASSERT_EQ(b.menuActions.actions.size(), 1u);
             // No arrow key was sent, so this also fixes which choice is highlighted when the
             // prompt appears: the retry.
             EXPECT_EQ(b.menuActions.actions[0].action, kActionRetryBattle);
         }},
        {"a save name keeps 15 characters, a Cyrillic letter as one byte, no control byte", typingSaveName,
         {textEvent("a\x01" "b\x7f"), textEvent("\xd0\x96"), textEvent("0123456789ABCDEFG")},
         [](InputBench& b) { EXPECT_EQ(typedName(b.menu), "ab\xc6" "0123456789AB"); }},
        {"Backspace takes back the last typed character", typingSaveName,
         {textEvent("xy"), keyDown(key::kBackspace)}, [](InputBench& b) { EXPECT_EQ(typedName(b.menu), "x"); }},
        {"Return ends the heroes' turn", [](InputBench& b) { b.play.battle = true; }, {keyDown(key::kReturn)},
         [](InputBench& b) { EXPECT_EQ(b.play.turnsEnded, 1u); }},
        {"Return outside battle ends nothing", nullptr, {keyDown(key::kReturn)},
         [](InputBench& b) { EXPECT_EQ(b.play.turnsEnded, 0u); }},
        {"the counter-attack phase holds the defend key back",
         [](InputBench& b) {
             b.play.battle = true;
             // The phase alone has to stop the key, since the battle is on as it is in the row
             // where defending works.
             b.play.phase = kPhaseCounter;
         },
         {keyDown('x')}, [](InputBench& b) { EXPECT_EQ(b.play.defends, 0u); }},
        {"Up on the first save row goes to the last, the list showing it",
         [](InputBench& b) {
             b.menu.open = true;
             b.menu.page = kLoadPage;
         },
         {keyDown(key::kUp)},
         [](InputBench& b) {
             // Up from row 0 wraps round to row 30, which makes 31 rows counted from 0.
             EXPECT_EQ(b.menu.selectedItem[kLoadPage], 30);
             // The list has to follow the selection: with 26 as its first row, row 30 stands four
             // rows below the top.
             EXPECT_EQ(b.menu.scroll[kLoadPage], 26);
             // Comparing the whole list also proves that the key made one sound and no second one.
             EXPECT_EQ(b.host.sounds, std::vector<std::string>{"menu_open"});
         }},
        {"Backspace on the sound page goes back to the options",
         [](InputBench& b) {
             b.menu.open = true;
             b.menu.page = kSoundPage;
         },
         {keyDown(key::kBackspace)},
         [](InputBench& b) {
             EXPECT_EQ(b.menu.page, kOptionsPage);
             EXPECT_EQ(b.host.sounds, std::vector<std::string>{"click"});
         }},
        {"Escape on the load page of a menu opened from the game goes back to the in-game page",
         [](InputBench& b) {
             b.menu.open = true;
             b.menu.page = kLoadPage;
             // Without this flag the row would not describe a menu that has the in-game page to
             // return to.
             b.menu.openedFromGame = true;
         },
         {keyDown(key::kEscape)}, [](InputBench& b) { EXPECT_EQ(b.menu.page, kInGamePage); }},
        {"Escape on the in-game page in play closes the menu",
         [](InputBench& b) {
             b.menu.open = true;
             b.menu.page = kInGamePage;
         },
         {keyDown(key::kEscape)}, [](InputBench& b) { EXPECT_FALSE(b.menu.open); }},
        {"Escape while typing a save name ends the typing, the page stays",
         [](InputBench& b) {
             typingSaveName(b);
             // Any length above 0 will do; it lets the check see that Escape throws the typed
             // characters away.
             b.menu.typedLength = 3;
         },
         {keyDown(key::kEscape)},
         [](InputBench& b) {
             EXPECT_FALSE(b.menu.wantsTextEntry);
             EXPECT_EQ(b.menu.typedLength, 0);
             // Escape is used up by the typing. If it also reached the page step, the menu would
             // leave the save page on the same press.
             EXPECT_EQ(b.menu.page, kSavePage);
         }},
        {"Return while typing saves into the typed slot",
         [](InputBench& b) {
             typingSaveName(b);
             // The slot travels as the argument of the save action. No name is typed here, and the
             // action is still expected.
             b.menu.typedSlot = 4;
         },
         {keyDown(key::kReturn)},
         [](InputBench& b) {
             ASSERT_EQ(b.menuActions.actions.size(), 1u);
             EXPECT_EQ(b.menuActions.actions[0].action, kActionSave);
             EXPECT_EQ(b.menuActions.actions[0].argument, 4);
         }},
        {"the open menu holds the game keys back", [](InputBench& b) {
             b.menu.open = true;
             // The battle is on, so it is the open menu that has to hold back the defend key.
             b.play.battle = true;
         },
         {keyDown('x'), keyDown('a')},
         [](InputBench& b) {
             EXPECT_EQ(b.play.defends, 0u);
             EXPECT_FLOAT_EQ(b.view.scroll.x, 0.0f);
         }},
        {"Space in play hides the HUD", nullptr,
         {keyDown(key::kSpace)}, [](InputBench& b) { EXPECT_TRUE(b.resources.hudHidden); }},
        {"console lines stop at 160 bytes and drop the backquote",
         [](InputBench& b) {
             b.console.open = true;
             // Two bytes below the limit. The backquote is dropped before it can take up room, so
             // a and b fill the line to 160 and the next event, cd, adds nothing.
             b.console.line = std::string(158, 'x');
         },
         {textEvent("`ab"), textEvent("cd")},
         [](InputBench& b) { EXPECT_EQ(b.console.line, std::string(158, 'x') + "ab"); }},
        {"the backquote key closes the open console",
         [](InputBench& b) {
             // The rights are given here because the backquote key is the one that also opens the
             // console.
             b.input.dev = true;
             b.console.open = true;
         },
         {keyDown(key::kBackquote)}, [](InputBench& b) { EXPECT_FALSE(b.console.open); }},
        {"Up at the oldest history entry stays there, Down past the newest empties the line",
         [](InputBench& b) {
             b.console.open = true;
             b.consoleLines.typed = {"first", "second"};
             // An index equal to the number of entries means past the newest, with no entry shown.
             // Up then goes to 1, to 0, and stays at 0 on the third press.
             b.console.browse = 2;
         },
         {keyDown(key::kUp), keyDown(key::kUp), keyDown(key::kUp)},
         [](InputBench& b) {
             EXPECT_EQ(b.console.browse, 0u);
             EXPECT_EQ(b.console.line, "first");
             // The way back is sent from the check, since the line has to be read after every
             // press: entry 1, then the empty line at 2, then 2 again.
             ASSERT_TRUE(b.send(keyDown(key::kDown)).ok());
             EXPECT_EQ(b.console.line, "second");
             ASSERT_TRUE(b.send(keyDown(key::kDown)).ok());
             EXPECT_EQ(b.console.line, "");
             ASSERT_TRUE(b.send(keyDown(key::kDown)).ok());
             EXPECT_EQ(b.console.browse, 2u);
         }},
        {"Return runs the typed line and clears it, keys never reach the game meanwhile",
         [](InputBench& b) {
             b.console.open = true;
             // With a battle on, both the x and the Return would have something to do in the game
             // if the console let them through.
             b.play.battle = true;
         },
         {textEvent("give"), keyDown('x'), keyDown(key::kReturn)},
         [](InputBench& b) {
             // The line is give and not givex: characters come in through text events, and a key
             // press alone types nothing.
             EXPECT_EQ(b.consoleLines.ran, std::vector<std::string>{"give"});
             EXPECT_TRUE(b.console.line.empty());
             EXPECT_EQ(b.play.defends, 0u);
             // The Return that runs the line must not go on to end the heroes' turn as well.
             EXPECT_EQ(b.play.turnsEnded, 0u);
         }},
        {"play mode consumes the developer keys", nullptr, {keyDown(key::kF1), keyDown(key::kEquals)},
         [](InputBench& b) {
             // Both values are the untouched ones, while the next row sends the same two keys in
             // developer mode and sees both change.
             EXPECT_EQ(b.view.hudLayer, 0);
             EXPECT_FLOAT_EQ(b.view.zoom, 1.0f);
         }},
        {"developer mode takes them",
         [](InputBench& b) { b.playMode = false; }, {keyDown(key::kF1), keyDown(key::kEquals)},
         [](InputBench& b) {
             EXPECT_EQ(b.view.hudLayer, 1);
             EXPECT_FLOAT_EQ(b.view.zoom, 1.05f);
         }},
    };
    for (const KeyCase& row : cases) {
        // Adds the row's name to every failure below it, including those reported from inside the
        // row's check.
        SCOPED_TRACE(row.name);
        // A new bench for each row, so no open dialog, count or sound carries over.
        InputBench bench;
        if (row.setUp) row.setUp(bench);
        for (const platform::Event& event : row.events) {
            const Result<bool> result = bench.send(event);
            // Unlike the ASSERTs in the lambdas, this one ends the whole test. It has to come
            // before the result is read, because a failed result holds no value.
            ASSERT_TRUE(result.ok());
            // The value says whether the program should end, and no row of the table may ask for
            // that.
            EXPECT_FALSE(*result);
        }
        if (row.check) row.check(bench);
    }
}

TEST(KeyChain, EscapeInTheViewerEndsTheProgram)
{
    InputBench bench;
    // All three together make the viewer: no play mode, no menu that Escape could open, and no
    // game being played.
    bench.playMode = false;
    bench.withMenu = false;
    bench.play.playing = false;
    const Result<bool> result = bench.send(keyDown(key::kEscape));
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(*result);
}

// Three outcomes of a failure: a script fault in the game is absorbed and stops the clock, a
// failed menu action is absorbed and shown as a notice, and an Sdl error goes back to the caller.
TEST(KeyChain, GameFailuresStopTheClockAndMenuFailuresShowANotice)
{
    {
        InputBench bench;
        bench.play.battle = true;
        bench.play.turnResult = Error::ScriptFault;
        const Result<bool> result = bench.send(keyDown(key::kReturn));
        ASSERT_TRUE(result.ok());
        // The send itself succeeded, so the stopped clock is what tells of the fault here.
        EXPECT_TRUE(bench.play.clockStopped);
    }
    {
        InputBench bench;
        bench.menuActions.result = Error::BadSave;
        bench.resources.promptShown = true;
        // Answering yes runs a menu action, which is how the failure set above gets into the
        // chain.
        const Result<bool> result = bench.send(keyDown('y'));
        ASSERT_TRUE(result.ok());
        // A save that fails is no fault of the running game, so time goes on.
        EXPECT_FALSE(bench.play.clockStopped);
        EXPECT_EQ(bench.host.notice, "save: " + std::string(errorName(Error::BadSave)));
    }
    {
        InputBench bench;
        bench.play.battle = true;
        bench.play.turnResult = Error::Sdl;
        const Result<bool> result = bench.send(keyDown(key::kReturn));
        // The same key and the same battle as in the first block; only the kind of error makes the
        // difference.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), Error::Sdl);
    }
}

} // namespace
} // namespace qm::ui
