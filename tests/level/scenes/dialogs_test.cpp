// Dialogs: the layout of a line into pages of the dialog box, the display
// time shared out over the pages, starting a dialog as the "dialog" scene or
// parking it for the battle, the World's dialog cache, and the services every
// new World gets.
#include "level/scenes/dialog_text.h"
#include "level/scenes/dialogs.h"
#include "level/scenes/level_scene_services.h"
#include "level/sim/world_layers.h"
#include "level/sim/world_tick.h"

#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/world_harness.h"
#include "fixtures/dialog_pages.h"
#include "fixtures/dialog_samples.h"
#include "fixtures/memory_game_data.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qm::level {
namespace {

using fixtures::dialogRowsText;

// "start-end" per row and " | " between pages.
std::string pagesOf(const DialogText& text)
{
    std::string out;
    for (uint32_t page = 0; page < text.pageCount; ++page) {
        const DialogPage& shown = text.pages[page];
        if (page > 0) out += " | ";
        out += std::to_string(shown.row0Start) + "-" + std::to_string(shown.row0End);
        // A page of one row prints no second range, so stale values in row1Start and row1End
        // cannot affect a comparison.
        if (shown.rowCount > 1) out += " " + std::to_string(shown.row1Start) + "-" + std::to_string(shown.row1End);
        // The number after the slash is where the page's text ends. It can lie past the last row's
        // end, because the space at a cut belongs to the page but to neither row.
        out += " /" + std::to_string(shown.end);
    }
    return out;
}

// Where word `word` of a fixture line starts, and where the one before it ends.
uint32_t wordStart(uint32_t word) { return word * (fixtures::kDialogWordLength + 1); }
// The end is exclusive and one byte short of the next word's start, since a single space parts the
// words.
uint32_t wordEnd(uint32_t word) { return wordStart(word) + fixtures::kDialogWordLength; }

// Gives a row in the form pagesOf uses, from its first word's start to its last word's end.
// Fixture rows are 39 bytes with a space between them, so row 0 is "0-39" and row 1 is "40-79".
std::string rowRange(uint32_t row)
{
    const uint32_t words = fixtures::kDialogWordsPerRow;
    return std::to_string(wordStart(row * words)) + "-" + std::to_string(wordEnd(row * words + words - 1));
}

// Checks each page's rows and end against positions computed from the fixture's word length and
// words per row, not from measured widths.
TEST(DialogLayout, FixtureLinesFillTheirRowsTwoToAPageUpToSixteenPages)
{
    const GlyphWidths widths = fixtures::dialogWidths();
    struct Case {
        uint32_t rows;
        uint32_t pages;
    };
    // Pages are half the rows rounded up, to at most 16: 3 rows need 2 pages, while 33 would need
    // 17 and keep 16.
    const Case cases[] = {{1, 1}, {2, 1}, {3, 2}, {32, 16}, {33, 16}, {40, 16}};
    for (const Case& c : cases) {
        const std::string line = dialogRowsText(c.rows);
        DialogText text;
        // A stale page number, so the check for 0 below proves that the layout resets it.
        text.currentPage = 5;
        dialogText::layout(text, &widths, line);
        EXPECT_EQ(text.pageCount, c.pages) << c.rows;
        EXPECT_EQ(text.currentPage, 0u);
        EXPECT_EQ(text.text, line);
        EXPECT_EQ(text.length, line.size());
        for (uint32_t page = 0; page < text.pageCount; ++page) {
            const DialogPage& shown = text.pages[page];
            // An odd count leaves one row on its last page: with 3 rows, page 1 expects min(2, 3 -
            // 2) = 1.
            const uint32_t rows = std::min(2u, c.rows - page * 2);
            ASSERT_EQ(shown.rowCount, rows) << c.rows << " page " << page;
            EXPECT_EQ(std::to_string(shown.row0Start) + "-" + std::to_string(shown.row0End), rowRange(page * 2));
            if (rows == 2) {
                EXPECT_EQ(std::to_string(shown.row1Start) + "-" + std::to_string(shown.row1End), rowRange(page * 2 + 1));
            }
            // False on page 15 of 33 or 40 rows, where 32 rows are shown and more text remains.
            // Such a page ends where the next row would start, not at the line's end.
            const bool last = page * 2 + rows >= c.rows;
            EXPECT_EQ(shown.end, last ? line.size() : wordStart((page * 2 + rows) * fixtures::kDialogWordsPerRow));
        }
    }
    // Forty rows keep thirty-two: the last page shown ends where row 33 starts.
    DialogText forty;
    dialogText::layout(forty, &widths, dialogRowsText(40));
    EXPECT_EQ(forty.pages[15].end, wordStart(32 * fixtures::kDialogWordsPerRow));
}

// With no widths there is nothing to measure, so even the 40-row line is not cut. One page is made
// for zero rows too, whereas an empty line laid out with widths gives none.
TEST(DialogLayout, WithoutWidthsTheWholeTextIsOneRowOfOnePage)
{
    for (const uint32_t rows : {0u, 1u, 3u, 40u}) {
        const std::string line = dialogRowsText(rows);
        DialogText text;
        dialogText::layout(text, nullptr, line);
        ASSERT_EQ(text.pageCount, 1u) << rows;
        const auto length = static_cast<uint32_t>(line.size());
        EXPECT_EQ(pagesOf(text), "0-" + std::to_string(length) + " /" + std::to_string(length));
    }
}

// 'x' counts 99 pixels, 'y' 98, 'w' half of 2^32, the space and bytes without a glyph nothing.
GlyphWidths boundaryWidths()
{
    // The layout counts one pixel less than the stored width, so each value here is one more than
    // its count. Entries left at 0 stand for bytes without a glyph and must count 0, not wrap
    // below it.
    GlyphWidths widths{};
    widths['x'] = 100;
    widths['y'] = 99;
    widths['w'] = 0x80000001u;
    widths[' '] = 1;
    return widths;
}

// Each line is laid out twice, by the real layout and by the slow reference. The hand-written
// results thus also vouch for the reference, which is the only judge in the random test below.
TEST(DialogLayout, RowsStayUnder396PixelsAndOversizedWordsTakeARowAlone)
{
    const GlyphWidths widths = boundaryWidths();
    struct Case {
        std::string line;
        std::string pages;
    };
    // Three x and a y count 3 * 99 + 98 = 395 and fit; four x count 396 and do not. In the last
    // case a row therefore holds three x, bytes 0-5 and 6-11. The page ends at 12, past the space,
    // and the seventh x opens the next page.
    const Case cases[] = {
        {"", ""},
        {"xxx y", "0-5 /5"},                          // 395 pixels
        {"xxx x", "0-3 4-5 /5"},                      // 396: the last word moves down
        {"xxx\x01\x02 y", "0-7 /7"},                   // bytes without a glyph count nothing
        {"xxxxx", "0-5 /5"},                          // one word wider than the box
        {"xxxxx y", "0-5 6-7 /7"},
        {"y xxxxx y", "0-1 2-7 /8 | 8-9 /9"},
        {"xx   xx", "0-4 5-7 /7"},
        {"xxxx  xx", "0-5 6-8 /8"},                   // in a run of spaces every second one is a cut
        {"xxxx   xx", "0-4 7-9 /9"},
        {"xxx  ", "0-5 /5"},                          // trailing spaces
        {"xxxx ", "0-5 /5"},                          // the last byte is never a cut
        {"xxxx  ", "0-4 /6"},
        {" xxxx", "0-0 1-5 /5"},                      // a leading space is a cut: the first row is empty
        {"  xxxx", "0-1 2-6 /6"},
        {"w w", "0-1 2-3 /3"},                        // two halves of 2^32 do not wrap to nothing
        {"x x x x x x x", "0-5 6-11 /12 | 12-13 /13"},
    };
    for (const Case& c : cases) {
        DialogText text;
        dialogText::layout(text, &widths, c.line);
        EXPECT_EQ(pagesOf(text), c.pages) << '"' << c.line << '"';
        DialogText slow;
        fixtures::slowDialogLayout(slow, &widths, c.line);
        EXPECT_EQ(pagesOf(text), pagesOf(slow)) << '"' << c.line << '"';
    }
}

// Only agreement with the slow reference is checked, so any text will do. The fixed seed makes a
// failing line come back on every run.
TEST(DialogLayout, MatchesTheBoxsRuleMeasuredTheSlowWay)
{
    // Texts of words, runs of spaces and wide glyphs drawn from a fixed sequence.
    GlyphWidths narrowSpaces = boundaryWidths();
    // These count 39, 4 and 499 pixels: rows get uneven lengths, and a single W is already wider
    // than the box.
    narrowSpaces['m'] = 40;
    narrowSpaces['i'] = 5;
    narrowSpaces['W'] = 500;
    GlyphWidths wideSpaces = narrowSpaces;  // the row can end inside a run of spaces
    wideSpaces[' '] = 31;
    // Five of the thirteen bytes are spaces, so runs of them are common. The escape ends before
    // the i, which is no hex digit, and gives one byte without a glyph.
    const std::string_view alphabet = "xyimm  W\x01i   ";
    uint64_t seed = 12345;
    for (int round = 0; round < 6000; ++round) {
        const GlyphWidths& widths = round % 2 == 0 ? narrowSpaces : wideSpaces;
        std::string line;
        // A linear congruential step that relies on unsigned wrap-around. The low bits of such a
        // sequence repeat quickly, so the draws take the bits from 33 up.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // Lengths run from 0 to 159, so empty lines are drawn too.
        const size_t length = (seed >> 33) % 160;
        for (size_t i = 0; i < length; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            line += alphabet[(seed >> 33) % alphabet.size()];
        }
        DialogText text, slow;
        dialogText::layout(text, &widths, line);
        fixtures::slowDialogLayout(slow, &widths, line);
        // Stops at the first mismatch and prints its line, where an EXPECT could report thousands.
        ASSERT_EQ(pagesOf(text), pagesOf(slow)) << '"' << line << '"';
    }
}

// A page's share is its bytes over the length, times the seconds; the last page gets 0.5 more.
TEST(DialogTiming, PagesShareTheTimeByTheirBytesAndTheLastGetsHalfASecondMore)
{
    struct Case {
        std::string name;
        std::vector<uint32_t> pageEnds;  // each page starts where the one before ends
        uint32_t length;
        float seconds;
        std::vector<float> expected;
    };
    // In the first case 60 / 90 * 3 = 2, and 30 / 90 * 3 = 1 with 0.5 added is 1.5. With a length
    // of 0 there is no share to compute: the first page gets 0 and the last the whole 2 seconds
    // plus 0.5.
    const Case cases[] = {
        {"60 and 30 of 90", {60, 90}, 90, 3.0f, {2.0f, 1.5f}},
        {"one page", {90}, 90, 3.0f, {3.5f}},
        {"three", {30, 60, 90}, 90, 1.5f, {0.5f, 0.5f, 1.0f}},
        {"no length", {0, 0}, 0, 2.0f, {0.0f, 2.5f}},
    };
    for (const Case& c : cases) {
        DialogText text;
        // A leftover time, which the new line must set back to 0.
        text.elapsed = 0.7;
        text.pageCount = static_cast<uint32_t>(c.pageEnds.size());
        uint32_t start = 0;
        for (size_t page = 0; page < c.pageEnds.size(); ++page) {
            text.pages[page].row0Start = start;
            // Sets the page's end and moves start along with it, so the next page begins exactly
            // there.
            text.pages[page].end = start = c.pageEnds[page];
        }
        dialogText::timeLines(text, c.length, c.seconds);
        EXPECT_EQ(text.seconds, c.seconds) << c.name;
        EXPECT_EQ(text.elapsed, 0.0) << c.name;
        for (size_t page = 0; page < c.expected.size(); ++page)
            EXPECT_FLOAT_EQ(text.pageSeconds[page], c.expected[page]) << c.name << " page " << page;
    }
}

// Zero seconds, negative seconds and zero pages each leave the page durations alone, but the
// line's seconds are still stored and the elapsed time still goes back to 0.
TEST(DialogTiming, NoTimeOrNoPageKeepsTheDurations)
{
    struct Case {
        float seconds;
        uint32_t pages;
    };
    for (const Case c : {Case{0.0f, 2}, Case{-1.0f, 2}, Case{3.0f, 0}}) {
        DialogText text;
        text.pageCount = c.pages;
        // A value the formula would not give for these cases, so any write to the first page
        // shows.
        text.pageSeconds[0] = 9.0f;
        text.elapsed = 1.0;
        dialogText::timeLines(text, 90, c.seconds);
        EXPECT_EQ(text.pageSeconds[0], 9.0f);
        EXPECT_EQ(text.seconds, c.seconds);
        EXPECT_EQ(text.elapsed, 0.0);
    }
}

// Runs layout and timing together, so that the shares come from page ends the layout really made.
TEST(DialogTiming, ALaidOutLineOfTwoPagesGetsTwoAndAHalfSeconds)
{
    // 60 bytes on the first page (two rows), 30 on the second: 3 seconds give 2 and 1.5.
    GlyphWidths widths{};
    widths['a'] = 14;  // counts 13: 29 letters make 377 pixels, 30 make 390, 31 make 403
    widths[' '] = 1;
    // Words of 29, 29 and 30 letters with two spaces make 90 bytes. No two words fit one row, as
    // 377 + 377 is far over the limit, so there are three rows on two pages.
    const std::string line = std::string(29, 'a') + " " + std::string(29, 'a') + " " + std::string(30, 'a');
    ASSERT_EQ(line.size(), 90u);
    DialogText text;
    dialogText::layout(text, &widths, line);
    // The times depend on this split: the first page's 60 bytes include both spaces, the one
    // between its rows and the one after them.
    ASSERT_EQ(pagesOf(text), "0-29 30-59 /60 | 60-90 /90");
    dialogText::timeLines(text, 90, 3.0f);
    EXPECT_FLOAT_EQ(text.pageSeconds[0], 2.0f);
    EXPECT_FLOAT_EQ(text.pageSeconds[1], 1.5f);
}

// A World whose dialogs come from a level held in memory.
class Dialogs : public ::testing::Test {
protected:
    // Gives the level one dialog, "talk", with lines of 1, 3 and 40 rows. The loader's language 1
    // is what shows up as "/1" in the list of reads.
    Dialogs()
    {
        const uint32_t rows[] = {1, 3, 40};
        level.dialogs["talk"] = fixtures::dialogFileOfRows("talk", rows);
        h.world.play.dialogLoader = dialogs::providerLoader(provider, 1);
        h.world.dialogWidths = &widths;
    }

    // Flattens the running scene to one string per command, its name and then its arguments.
    // Numbers lose their fraction, so a line number prints as "0" and not "0.000000".
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const ScriptletCommand& command : h.world.play.scriptlet.commands) {
            std::string line = command.name;
            for (const ScriptletArg& arg : command.args)
                line += " " + (arg.kind == ScriptletArgKind::Number ? std::to_string(static_cast<int>(arg.number)) : arg.text);
            out.push_back(line);
        }
        return out;
    }

    // The order matters: the provider is built from level, and the harness comes last so that it
    // is destroyed first, while the widths its World points to still exist.
    fixtures::MemoryLevel level;
    fixtures::MemoryGameData provider{level};
    GlyphWidths widths = fixtures::dialogWidths();
    testing::WorldHarness h;
};

// Name and id differ only in case here, which shows where each goes: both are arguments of
// DIALOG_INIT, but the id alone picks the dialog to read.
TEST_F(Dialogs, ADialogOfThreeLinesPlaysAsTheDialogScene)
{
    ASSERT_TRUE(dialogs::start(h.world, "Talk", "talk").ok());
    const Scriptlet& scene = h.world.play.scriptlet;
    EXPECT_EQ(scene.active, 1);
    EXPECT_EQ(scene.name, "dialog");
    // Starting only sets the scene up. No command has run until the World ticks.
    EXPECT_EQ(scene.nextCommand, 0u);
    EXPECT_TRUE(scene.points.empty());
    // One DIALOG_INIT, then one DIALOG_DISPLAY per line of the dialog, numbered from 0.
    EXPECT_EQ(commands(), (std::vector<std::string>{"DIALOG_INIT Talk talk", "DIALOG_DISPLAY 0", "DIALOG_DISPLAY 1",
                                                    "DIALOG_DISPLAY 2"}));
    EXPECT_EQ(level.dialogsRead, (std::vector<std::string>{"talk/1"}));
}

// Runs the whole scene through the World's tick and checks both the pages of each line and the
// total time.
TEST_F(Dialogs, TheSceneShowsEachLineLaidOutInPagesForItsTime)
{
    log::Capture capture;  // the lines have no voices: each is a warning
    ASSERT_TRUE(dialogs::start(h.world, "talk", "talk").ok());
    // Set by hand here, before the first tick; a World made with the level's layers gets this
    // service at creation.
    h.world.sceneServices.dialogs = &dialogService();
    // The first tick shows line 0 (one row, 60 ticks); the 40-row line shows 16 pages.
    std::vector<uint32_t> pagesShown;
    uint32_t ticks = 0;
    // The limit turns a scene that never ends into a failed check below instead of a hang. The
    // expected run is about 3,559 ticks.
    while (h.world.play.scriptlet.active != 0 && ticks < 10000) {
        ASSERT_TRUE(tick(h.world).ok());
        ++ticks;
        const DialogText& text = h.world.play.dialog.text;
        // Records a page count only when it changes. That gives one entry per line because the
        // three lines have different counts; two neighbours with equal counts would merge.
        if (h.world.play.dialog.lineShowing != 0 && (pagesShown.empty() || pagesShown.back() != text.pageCount))
            pagesShown.push_back(text.pageCount);
    }
    EXPECT_EQ(pagesShown, (std::vector<uint32_t>{1, 2, 16}));
    EXPECT_EQ(h.world.play.scriptlet.active, 0);
    // Lines of 39, 119 and 1,599 bytes: 78, 238 and 3,198 thirtieths of a second, each page
    // taking its share and each line's last half a second more, within a tick a page.
    const double seconds = (78.0 + 238.0 + 3198.0) / 30.0 + 1.5;
    // 78 + 238 + 3198 thirtieths plus three half seconds make 3,559 ticks. Each of the 1 + 2 + 16
    // = 19 pages may be off by a tick, which the margin of 24 covers.
    EXPECT_NEAR(ticks, seconds * 30.0, 24.0);
}

// Starting a dialog must not displace a running scene, but its lines are still loaded into the
// cache.
TEST_F(Dialogs, WhileAnotherSceneRunsTheLinesAreReadButNothingIsShown)
{
    const ScriptletCommand other{"DELAY", {{ScriptletArgKind::Number, 5.0f, {}}}, 0};
    Scriptlet& running = h.world.play.scriptlet;
    running.active = 1;
    running.name = "intro";
    // The scene only views this command, so other has to outlive every use of the scene in this
    // test.
    running.commands = std::span(&other, 1);
    ASSERT_TRUE(dialogs::start(h.world, "talk", "talk").ok());
    EXPECT_EQ(running.name, "intro");
    // Compares addresses: the scene must still view the very same commands, not equal ones.
    EXPECT_EQ(running.commands.data(), &other);
    EXPECT_EQ(h.world.play.dialogCache.size(), 1u);
    ASSERT_TRUE(dialogs::lines(h.world, "talk").ok());
    // The lines call above was answered from the cache, so the count of reads stays at 1.
    EXPECT_EQ(level.dialogsRead.size(), 1u);
}

// Parking keeps one dialog only, holds its own copies of the names, and reads nothing from the
// level.
TEST_F(Dialogs, ABattleInPhaseZeroParksTheDialogUntilItAllowsDialogs)
{
    h.world.battle.active = 1;
    h.world.battle.phase = BattlePhase::Appear;
    std::string name = "first";
    std::string id = "talk";
    ASSERT_TRUE(dialogs::start(h.world, name, id).ok());
    name = "second";
    id = "other";
    // There is a single place for a parked dialog, so this start overwrites "first" and still
    // reports success.
    ASSERT_TRUE(dialogs::start(h.world, name, id).ok());
    // The caller's texts change and die: the parked names are the World's copies.
    name.assign(40, '?');
    id.assign(40, '?');
    name.clear();
    name.shrink_to_fit();
    // A reference, so the check in the loop below sees the World's state at that time and not a
    // snapshot.
    const ParkedDialog& parked = h.world.play.parkedDialog;
    EXPECT_EQ(parked.present, 1);
    EXPECT_EQ(parked.name, "second");
    EXPECT_EQ(parked.id, "other");
    EXPECT_EQ(h.world.play.scriptlet.active, 0);
    EXPECT_TRUE(level.dialogsRead.empty());

    struct Case {
        BattlePhase phase;
        uint8_t allowed;
    };
    // Either condition alone lets a dialog start during an active battle: another phase with
    // dialogs not allowed, or the first phase with them allowed.
    for (const Case c : {Case{BattlePhase::Player, 0}, Case{BattlePhase::Appear, 1}}) {
        // Without this reset the scene begun in the first pass would still be running and would
        // keep the second from starting.
        h.world.play.scriptlet = {};
        h.world.battle.phase = c.phase;
        h.world.battle.dialogsAllowed = c.allowed;
        ASSERT_TRUE(dialogs::start(h.world, "talk", "talk").ok());
        EXPECT_EQ(h.world.play.scriptlet.name, "dialog");
        // A direct start neither plays nor clears the parked dialog.
        EXPECT_EQ(parked.name, "second");
    }
}

// start reports success for an unreadable dialog and leaves the scene idle, while lines passes the
// error on. The failure is not cached, so each call reads again.
TEST_F(Dialogs, ADialogThatCannotBeReadStartsNothingAndIsReadAgainNextTime)
{
    ASSERT_TRUE(dialogs::start(h.world, "gone", "gone").ok());
    EXPECT_EQ(h.world.play.scriptlet.active, 0);
    const Result<std::span<const DialogLine>> again = dialogs::lines(h.world, "gone");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), Error::NotFound);
    EXPECT_EQ(level.dialogsRead, (std::vector<std::string>{"gone/1", "gone/1"}));
    EXPECT_TRUE(h.world.play.dialogCache.empty());

    // A World without a loader answers NotFound as well. "talk" has not been read in this test, so
    // no cached lines can answer instead.
    h.world.play.dialogLoader = nullptr;
    const Result<std::span<const DialogLine>> none = dialogs::lines(h.world, "talk");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), Error::NotFound);
}

TEST_F(Dialogs, TheCacheKeysAreExactBytesCopiedIntoTheWorld)
{
    std::string id = "talk";
    const Result<std::span<const DialogLine>> first = dialogs::lines(h.world, id);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->size(), 3u);
    // Overwrites the caller's id after the read: a key that only viewed its bytes would no longer
    // say "talk".
    id.assign(64, 'x');
    const std::string_view key = h.world.play.dialogCache.begin()->first;
    EXPECT_EQ(key, "talk");
    const Result<std::span<const DialogLine>> second = dialogs::lines(h.world, "talk");
    ASSERT_TRUE(second.ok());
    // The same address means the second call returned the cached lines and did not build new ones.
    EXPECT_EQ(second->data(), first->data());
    // Another case is another key: "TALK" misses the cache, goes to the level and is not found
    // there.
    EXPECT_FALSE(dialogs::lines(h.world, "TALK").ok());
    EXPECT_EQ(level.dialogsRead, (std::vector<std::string>{"talk/1", "TALK/1"}));
}

// A file with a header and no lines is no error: the scene starts, with no DIALOG_DISPLAY after
// its init.
TEST_F(Dialogs, AnEmptyDialogPlaysItsInitAlone)
{
    level.dialogs["empty"] = "DIALOG empty\r\n";
    ASSERT_TRUE(dialogs::start(h.world, "empty", "empty").ok());
    EXPECT_EQ(commands(), (std::vector<std::string>{"DIALOG_INIT empty empty"}));
}

// Only the bytes 0x1b and 0x01 are replaced; the printable "[2J" between them stays as it is.
TEST(DialogWarning, ControlBytesOfTheNameAreWrittenAsHex)
{
    log::Capture capture;
    warnDialog("in\x1b[2Jtro\x01", Error::NotFound);
    EXPECT_EQ(capture.text(), "warning: dialog in\\x1b[2Jtro\\x01: NotFound\n");
}

TEST(DialogServices, EveryNewWorldGetsTheSimulationsDialogsAndScriptletStarts)
{
    fixtures::MemoryLevel level;
    level.dialogs["talk"] = fixtures::dialogFileOfRows("talk", std::vector<uint32_t>{1});
    fixtures::MemoryBuilder builder{level};
    rules::RulesState rules;
    SharedLayerParts parts;
    // Differs from the fixture's language 1, so the "/2" read below proves that this setting
    // reaches the loader.
    parts.textLanguage = 2;
    WorldMaker maker;
    maker.rules = &rules;
    maker.builder = &builder;
    maker.layers = worldLayers(&parts);
    log::Capture capture;
    const Result<World*> made = world::create(maker, "town", {});
    ASSERT_TRUE(made.ok()) << errorName(made.error()) << capture.text();
    World& town = **made;
    EXPECT_EQ(town.sceneServices.dialogs, &dialogService());
    EXPECT_EQ(town.sceneServices.scriptlets, &scriptletService());
    // Goes through the World's own service table instead of calling the dialogs functions
    // directly, so the wiring made by the layers is tested too.
    ASSERT_TRUE(town.sceneServices.dialogs->start(town, "talk", "talk").ok());
    EXPECT_EQ(town.play.scriptlet.name, "dialog");
    EXPECT_EQ(level.dialogsRead, (std::vector<std::string>{"talk/2"}));
    // A scriptlet the level lacks starts nothing.
    town.play.scriptlet = {};
    EXPECT_TRUE(town.sceneServices.scriptlets->start(town, "intro").ok());
    EXPECT_EQ(town.play.scriptlet.active, 0);
    // create hands out a plain pointer, so the World has to be destroyed explicitly.
    world::destroy(&town);
}

} // namespace
} // namespace qm::level
