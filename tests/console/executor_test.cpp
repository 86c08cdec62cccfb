// Running console lines: the echo and the history, the built-ins, the word
// lookup, "no level loaded", "unknown command" and the help pages.
#include "console_rig.h"

#include <gtest/gtest.h>

namespace qm::console {
namespace {

using testing::ConsoleRig;
using Lines = std::vector<std::string>;

// Runs lines through the rig's executor and compares what the console shows, including where long
// lines are cut, and what the shell was asked to do. The two large tables feed their rows to one
// rig in order, so switches set by a row are still set in the rows after it. Further tests preset
// the shell's status, previous location or shadow counts and check the text made from them, and
// the last one follows printed lines into the log.
TEST(ConsoleExecutor, EchoesTheLineAndRemembersIt)
{
    ConsoleRig rig;
    (void)rig.executor.runLine("  map  ");
    ASSERT_GE(rig.console.lineCount(), 1u);
    // The echo is "> " followed by the line as typed, with its blanks on both sides kept.
    EXPECT_EQ(rig.console.line(0), ">   map  ");
    EXPECT_EQ(rig.console.historyCount(), 1u);
    // The count before a run is the index its echo will get.
    const size_t echo = rig.console.lineCount();
    (void)rig.executor.runLine(std::string(200, 'q'));
    // 200 typed characters plus the two of "> " make 202.
    EXPECT_EQ(rig.console.line(echo).size(), 202u) << "the echo is not cut";
}

TEST(ConsoleExecutor, BuiltInsAndLookupWithALevel)
{
    struct Case {
        std::string_view line;
        Lines lines;
    };
    // The layer list is cut after 78 characters, inside a word if need be, which is why "shadows"
    // splits at different letters as "on" and "off" change the length. A bare "fast" switches
    // between x8 and x1, while a number is held within 1 to 64 and a word counts as no number.
    // "scale" is held within 20% and 400%, and without a usable number it returns to 100%.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"ui", {"ui menu false screen none level arena transition false (0) modal false"}},
        {"show", {"walk off, walk2 off, cells off, areas off, objects off, hud on, depth on, shad", "ows on"}},
        {"show walk", {"walk on, walk2 off, cells off, areas off, objects off, hud on, depth on, shado", "ws on"}},
        {"show walk2", {"walk on, walk2 off, cells off, areas off, objects off, hud on, depth on, shado", "ws on"}},
        {"hide walk2", {"walk on, walk2 off, cells off, areas off, objects off, hud on, depth on, shado", "ws on"}},
        {"hide depth", {"walk on, walk2 off, cells off, areas off, objects off, hud on, depth off, shad", "ows on"}},
        {"show HUD", {"layers: walk walk2 cells areas objects hud depth shadows"}},
        // A blank at column 29 makes this line a help-style entry.
        {"show cells",
         {"walk on, walk2 off, cells on, areas off, objects off, hud on, depth off,", std::string(30, ' ') + "shadows on"}},
        {"perf", {"perf on (fps and ms per part)"}},
        {"PERF", {"perf off"}},
        {"mute", {"sound off"}},
        {"mute", {"sound on"}},
        {"scroll", {"scroll 10,21"}},
        {"fast", {"world speed x8"}},
        {"fast", {"world speed x1"}},
        {"fast 100", {"world speed x64"}},
        {"fast 0", {"world speed x1"}},
        {"fast abc", {"world speed x8"}},
        {"scale 1000", {"model scale 400%"}},
        {"scale 5", {"model scale 20%"}},
        {"scale", {"model scale 100%"}},
        {"scale nan", {"model scale 100%"}},
        {"impulse", {"impulse: all active animations"}},
        {"placeheroes", {"heroes placed"}},
        {"back", {"no previous location"}},
        {"shadowstat", {}},
        {"pause", {"paused"}},
        {"pause", {"running"}},
        {"tilepos 1 2", {"no combat map"}},
        {"FIGHTERS", {"not in a battle"}},
        {"Fighters", {"not in a battle"}},
        {"fightersandmore", {"unknown command fightersandmore (try help)"}},
        {"ab", {"unknown command ab (try help)"}},
        {"Zz", {"unknown command Zz (try help)"}},
        {"clear", {}},
    };
    // One rig for the whole table: the "show cells" row still has walk on and depth off from the
    // rows before it, and the second "mute" undoes the first. Inserting or moving a row can change
    // the expected text of later ones.
    ConsoleRig rig;
    for (const Case& c : cases) EXPECT_EQ(rig.run(c.line), c.lines) << c.line;
    EXPECT_EQ(rig.shell.impulses, 1);
    EXPECT_EQ(rig.shell.placements, 1);
    // The last scale row was "scale nan", so this also shows that no NaN reached the shell.
    EXPECT_FLOAT_EQ(rig.shell.scale, 1.0f);
}

TEST(ConsoleExecutor, WithoutALevelOnlyTheDisplayBuiltInsWork)
{
    struct Case {
        std::string_view line;
        Lines lines;
    };
    // The level check comes before the word lookup: an empty line, "help" and an unknown word get
    // the same answer. "show" with no layer and "hide hud" still work, but "show walk" is refused,
    // and "tilepos" prints nothing.
    const Case cases[] = {
        {"", {"no level loaded"}},
        {"help", {"no level loaded"}},
        {"clear", {"no level loaded"}},
        {"close", {"no level loaded"}},
        {"map", {"no level loaded"}},
        {"bogus", {"no level loaded"}},
        {"tilepos 1 1", {}},
        {"perf", {"perf on (fps and ms per part)"}},
        {"ui", {"ui menu false screen none level none transition false (0) modal false"}},
        {"show", {"walk off, walk2 off, cells off, areas off, objects off, hud on, depth on, shad", "ows on"}},
        {"show walk", {"no level loaded"}},
        {"hide hud", {"walk off, walk2 off, cells off, areas off, objects off, hud off, depth on, sha", "dows on"}},
    };
    ConsoleRig rig;
    rig.shell.level = nullptr;
    // The ui line takes the level name from the status and not from the World, so it has to be
    // emptied too in order to print "none".
    rig.shell.status.levelName = {};
    for (const Case& c : cases) EXPECT_EQ(rig.run(c.line), c.lines) << c.line;
}

TEST(ConsoleExecutor, TheUiLineNamesTheMenuPage)
{
    ConsoleRig rig;
    // Filled in field order; page 3 is the one printed as "save".
    rig.shell.status = {true, true, 3, "arena", true, 12, true};
    EXPECT_EQ(rig.run("ui"), Lines{"ui menu true screen save level arena transition true (12) modal true"});
    // A page number without a name of its own prints as "main".
    rig.shell.status.menuPage = 9;
    rig.shell.status.menuOpen = false;
    // 28 characters reach just past the page name, so the rest of the line does not matter here.
    EXPECT_EQ(rig.run("ui")[0].substr(0, 28), "ui menu false screen main le");
}

TEST(ConsoleExecutor, BackAsksForThePreviousLocation)
{
    ConsoleRig rig;
    rig.shell.previous = "L02";
    EXPECT_EQ(rig.run("back"), Lines{"back to L02"});
    // The shell records the request and loads nothing, so the name can be checked after the
    // command.
    EXPECT_EQ(rig.shell.requested, Lines{"L02"});
    rig.shell.shadows = ShadowStats{12, 3};
    EXPECT_EQ(rig.run("shadowstat"), Lines{"shadow lit 12 cut_bg 3"});
}

TEST(ConsoleExecutor, ClearAndCloseLeaveNoLines)
{
    ConsoleRig rig;
    // Opened by hand, so that "close" has something to change.
    rig.input.open = true;
    (void)rig.executor.runLine("map");
    (void)rig.executor.runLine("clear");
    // The echo of "clear" itself goes as well, which leaves zero lines and not one.
    EXPECT_EQ(rig.console.lineCount(), 0u);
    (void)rig.executor.runLine("close");
    EXPECT_FALSE(rig.input.open);
    EXPECT_EQ(rig.console.lineCount(), 1u) << "only the echo";
}

TEST(ConsoleExecutor, HelpPrintsBothPagesOnlyWhenAlone)
{
    ConsoleRig rig;
    // Blanks around the word and its letter case make no difference, but a second word leaves out
    // page 2. run() counts from the lines already there, so the first result does not add to the
    // second.
    const size_t both = rig.run(" HELP ").size();
    const size_t one = rig.run("help me").size();
    EXPECT_GT(both, one);
    // Page 1's 50 entries become 67 lines with their descriptions wrapped
    // within 48 characters; page 2 adds 11.
    EXPECT_EQ(one, 67u);
    // 67 lines of page 1 and 11 of page 2.
    EXPECT_EQ(both, 78u);
}

TEST(ConsoleExecutor, MirrorsPrintedLinesToTheLogWhenAsked)
{
    ConsoleRig rig;
    std::vector<std::string> logged;
    // This sink keeps the raw text, so the prefix and the closing line break are checked too,
    // which printed() strips.
    log::setSink([&](std::string_view line) { logged.emplace_back(line); }, false);
    rig.shell.mirror = true;
    (void)rig.executor.runLine("perf");
    rig.shell.mirror = false;
    (void)rig.executor.runLine("perf");
    log::resetSink();
    // A single entry shows two things: the echo is not mirrored, and the second "perf", run with
    // the mirror off, stays out of the log.
    EXPECT_EQ(logged, Lines{"warning: console: perf on (fps and ms per part)\n"});
}

} // namespace
} // namespace qm::console
