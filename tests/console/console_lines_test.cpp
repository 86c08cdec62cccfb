// The console's record: how addLine cuts and lays out texts, the 1,000-line
// cap, the kept scroll, the history rules, the command lookup, the tokens
// and the help text.
#include "console/command_table.h"
#include "console/console.h"
#include "console/help_text.h"
#include "console/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::console {
namespace {

// Tests the console's parts directly, with no World and no rig: a Console over a plain
// ConsoleInput, then the command lookup, the token and number readers, and the two help pages. The
// Console keeps the lines and the history, but scroll and browse live in the ConsoleInput it was
// built on, so tests set and read the view there. The helper below copies the stored lines into
// strings, so that a whole record can be compared at once.
std::vector<std::string> linesOf(const Console& console)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < console.lineCount(); ++i) lines.emplace_back(console.line(i));
    return lines;
}

std::string blanks(size_t n) { return std::string(n, ' '); }

TEST(ConsoleAddLine, CutsPlainTextsAndLaysOutHelpEntries)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // The head is 14 characters and 16 blanks bring the description to column 30. The first line
    // ends after "next" at 30 + 46 = 76 characters; " hit" would make it 80, over the limit of 78.
    // The rest continues under column 30.
    const std::string exp = "exp [hero] [n]" + blanks(16) +
                            "set experience (default: level threshold, next hit levels up)";
    // This head is 37 characters long and runs past column 30, so the description goes on a line
    // of its own, although the whole text is only 70 characters.
    const std::string state = "state <fighter> sleep|freeze|gas|burn   battle: apply a state as a hit";
    // 200 characters with the only blank at the very start. Breaking there would give an empty
    // first line, so the text is cut hard into 78, 78 and 44.
    const std::string leading = " " + std::string(199, 'a');
    const std::string solid(100, 'b');
    // Two blanks this early neither start a second column nor serve as a place to break: the 96
    // characters are cut hard into 78 and 18.
    const std::string earlyWord = "ab  cd" + std::string(90, 'e');
    const Case cases[] = {
        {exp,
         {"exp [hero] [n]" + blanks(16) + "set experience (default: level threshold, next",
          blanks(30) + "hit levels up)"}},
        {state, {"state <fighter> sleep|freeze|gas|burn", blanks(30) + "battle: apply a state as a hit"}},
        {leading, {leading.substr(0, 78), leading.substr(78, 78), leading.substr(156)}},
        {solid, {solid.substr(0, 78), solid.substr(78)}},
        {earlyWord, {earlyWord.substr(0, 78), earlyWord.substr(78)}},
        {"x", {"x"}},
        {"help" + blanks(26) + "this list", {"help" + blanks(26) + "this list"}},
    };
    for (const Case& c : cases) {
        // A new input and console for each case, or the lines of earlier cases would show up in
        // the comparison.
        ui::ConsoleInput input;
        Console console(input);
        ASSERT_TRUE(console.addLine(c.text).ok());
        EXPECT_EQ(linesOf(console), c.lines) << c.text;
        for (const std::string& line : linesOf(console)) {
            if (line != "state <fighter> sleep|freeze|gas|burn") {
                EXPECT_LE(line.size(), 78u);
            }
        }
    }
}

TEST(ConsoleAddLine, KeepsAThousandLinesAndAScrolledViewInPlace)
{
    ui::ConsoleInput input;
    Console console(input);
    for (int i = 0; i < 1000; ++i) (void)console.addLine("line " + std::to_string(i));
    EXPECT_EQ(console.lineCount(), 1000u);
    (void)console.addLine("one more");
    EXPECT_EQ(console.lineCount(), 1000u);
    EXPECT_EQ(console.line(0), "line 1");
    EXPECT_EQ(console.line(999), "one more");

    // With the view scrolled up, scroll must grow by the number of lines stored, not by one for
    // each call. This text wraps onto three lines, so 5 becomes 8 and the reader keeps seeing the
    // same lines.
    input.scroll = 5;
    (void)console.addLine("exp [hero] [n]" + blanks(16) +
                          "set experience (default: level threshold, next hit levels up) and a few more words to wrap onto a third line of its own");
    EXPECT_EQ(input.scroll, 8u);
    // At 0 the view is at the newest line and must stay there as output arrives.
    input.scroll = 0;
    (void)console.addLine("plain");
    EXPECT_EQ(input.scroll, 0u);

    console.clearOutput();
    EXPECT_EQ(console.lineCount(), 0u);
    (void)console.addLine("again");
    // A cleared console takes new lines from the start again.
    EXPECT_EQ(linesOf(console), std::vector<std::string>{"again"});
}

TEST(ConsoleHistory, SkipsEmptyAndRepeatedLinesAndKeepsAHundred)
{
    ui::ConsoleInput input;
    Console console(input);
    // Set away from 0 so that the check below can show that remembering a line brings the view
    // back to the newest output.
    input.scroll = 4;
    console.rememberLine("map");
    console.rememberLine("map");
    console.rememberLine("");
    EXPECT_EQ(console.historyCount(), 1u);
    EXPECT_EQ(input.scroll, 0u);
    // Only a repeat of the line just before is skipped. With `fighters` in between, the second
    // `map` is stored, which makes three entries.
    console.rememberLine("fighters");
    console.rememberLine("map");
    EXPECT_EQ(console.historyCount(), 3u);
    // browse stands one past the last entry, so its value equals the count.
    EXPECT_EQ(input.browse, 3u);
    for (int i = 0; i < 101; ++i) console.rememberLine("line " + std::to_string(i));
    EXPECT_EQ(console.historyCount(), 100u);
    EXPECT_EQ(console.historyEntry(0), "line 1");
    EXPECT_EQ(console.historyEntry(99), "line 100");
    EXPECT_EQ(input.browse, 100u);
}

TEST(ConsolePrintOutput, SplitsAtLineFeedsAndSkipsEmptyLines)
{
    ui::ConsoleInput input;
    Console console(input);
    // The empty piece between the two feeds is dropped, and the last piece is printed although no
    // feed ends it.
    console.printOutput("one\n\ntwo\nthree", false);
    EXPECT_EQ(linesOf(console), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(CommandLookup, FoldsCaseAndSearchesOnlyTheWordsLength)
{
    struct Case {
        std::string_view word;
        std::optional<Command> found;
    };
    // The misses sit close to real names: "fighter" is one letter short, "immunitiesx" is one
    // letter longer than the ten of "immunities", and an empty word or one with too few letters
    // must simply find nothing. A prefix is not accepted as an abbreviation.
    const Case cases[] = {
        {"fighters", Command::Fighters}, {"FIGHTERS", Command::Fighters}, {"Fighters", Command::Fighters},
        {"put", Command::Put},           {"immunities", Command::Immunities}, {"IMMUNITIES", Command::Immunities},
        {"ui", std::nullopt},            {"x", std::nullopt},                 {"immunitiesx", std::nullopt},
        {"fighter", std::nullopt},       {"", std::nullopt},                  {"whereami", Command::Whereami},
    };
    for (const Case& c : cases) {
        const auto found = findCommand(c.word);
        // Compares found or not found first; the codes are read only when both sides hold a value,
        // so a miss is reported without dereferencing an empty optional.
        EXPECT_EQ(found.has_value(), c.found.has_value()) << c.word;
        if (found && c.found) {
            EXPECT_EQ(found->code, *c.found) << c.word;
        }
    }
    // Every name is found under its own code.
    for (const CommandName& name : commandNames()) EXPECT_EQ(findCommand(name.name)->code, name.code);
}

TEST(ConsoleTokens, SplitAtRunsOfBlanksAndTabs)
{
    Tokens tokens(" \t a  bb\tc \t");
    EXPECT_EQ(tokens.next(), "a");
    // The rest starts at the next token, with the blanks before it gone, but keeps tabs and
    // trailing blanks as typed. A command that takes free text relies on that.
    EXPECT_EQ(tokens.rest(), "bb\tc \t");
    EXPECT_EQ(tokens.next(), "bb");
    EXPECT_EQ(tokens.next(), "c");
    // Trailing blanks do not make an empty token; the end is reported as no value, and the rest is
    // then empty.
    EXPECT_EQ(tokens.next(), std::nullopt);
    EXPECT_EQ(tokens.rest(), "");

    // Unlike rest() above, the remainder here keeps the blanks that follow the word.
    const SplitLine split = splitWord("  map   now ");
    EXPECT_EQ(split.word, "map");
    EXPECT_EQ(split.rest, "   now ");
    EXPECT_EQ(splitWord(" \t ").word, "");
}

TEST(ConsoleTokens, NumbersAreDecimalAndFinite)
{
    EXPECT_EQ(parseInt("-1_000"), -1000);
    EXPECT_EQ(parseInt("12a"), std::nullopt);
    // 2147483648 is one more than the largest 32-bit signed integer and must be refused, not
    // wrapped to a negative number. 256 is the same kind of edge for a byte.
    EXPECT_EQ(parseInt("2147483648"), std::nullopt);
    EXPECT_EQ(parseUnsigned("-1"), std::nullopt);
    EXPECT_EQ(parseUnsigned("0"), 0u);
    EXPECT_EQ(parseByte("256"), std::nullopt);
    EXPECT_EQ(parseFloat("1.5"), 1.5f);
    // Standard parsers accept "inf" and "nan" as floats, so these two need their own refusal.
    EXPECT_EQ(parseFloat("inf"), std::nullopt);
    EXPECT_EQ(parseFloat("nan"), std::nullopt);
    EXPECT_EQ(wholeText(320.7f), "321");
    EXPECT_EQ(wholeText(239.2f), "239");
    // Must not come out as "-0". The next two cases pin halves as rounding away from zero: 2.5
    // gives 3 and -2.5 gives -3.
    EXPECT_EQ(wholeText(-0.4f), "0");
    EXPECT_EQ(wholeText(2.5f), "3");
    EXPECT_EQ(wholeText(-2.5f), "-3");
    EXPECT_EQ(twoDecimals(1.0f), "1.00");
}

// Most heads are padded so that the description starts at column 30, the layout addLine wraps by;
// heads too long for that are followed by a few blanks. The last line has no feed, so the 50 lines
// hold 49 feeds.
constexpr std::string_view kPageOne =
    "help                          this list\n"
    "give <class.s> [count] [hero] new item from common\\classes (cw_* = weapon)\n"
    "godmode                       heroes take no damage (toggle)\n"
    "levelup [hero] [n]            raise level by n (+5 points per level)\n"
    "exp [hero] [n]                set experience (default: level threshold, next hit levels up)\n"
    "popups                        battle popups: text, delay, phase, alpha\n"
    "heal [hero]                   full health (all heroes by default)\n"
    "ammo [n] [min]                +n (30) rounds to every hero ammo stack; `min`: at least n\n"
    "win / lose                    end the battle\n"
    "level <name>                  go to a location\n"
    "auto                          battle: heroes play by AI (toggle)\n"
    "skip                          skip the current scene line (Space)\n"
    "skipscene                     skip the whole scene (Esc), unless NO_SKIP\n"
    "tile x y                      battle: click a tile (select, walk; attack with `aim`)\n"
    "targets                       battle: aim tiles of the selected hero\n"
    "explode <barrel>              battle: blow up a barrel (chain, 8 neighbours)\n"
    "push x y                      battle: selected hero pushes the obstacle at a tile\n"
    "wait <ticks>                  run world ticks (console scripts in --shot)\n"
    "launch <weaponID> x y         battle: projectile from the selected hero to a tile\n"
    "hitfx <weaponID> x y          battle: hit effects of a weapon at a tile (no damage)\n"
    "skills [hero]                 weapon skills: weapon classic_id, level, uses\n"
    "call <obj> <func> [args...]   call a script function (args: numbers or strings)\n"
    "scene <name>                  play a cutscene (common\\scriptlets\\<name>.scr)\n"
    "playscene <name>              the level's own start scene dropped, then <name> (debugging a scene)\n"
    "hero <name>                   select a hero\n"
    "click <x> <y>                 click the background point like the player (walk, areas)\n"
    "get <object> <var>            script variable\n"
    "set <object> <var> <value>    set a script variable\n"
    "items [hero]                  hero's items\n"
    "equip <item>                  put on / take in hand (also in battle)\n"
    "fire <x> <y> [turns]          set fire on a battle tile (3)\n"
    "gas <x> <y> [turns]           set gas on a battle tile (1)\n"
    "where <object>                tile, background position, state, animation, pickable\n"
    "immunities                    reveal all monster immunities\n"
    "fighters                      battle fighters: tile, bg, classic_id, hp\n"
    "medicine <item> <hero>        selected hero gives a medicine (battle: moved next to it)\n"
    "put <fighter> x y             battle: move a fighter to a free tile\n"
    "spawn <file.ftr> x y          battle: place an own fighter (mods)\n"
    "plan <fighter>                battle: what the AI would do (weapon, aim, score, path)\n"
    "map / whereami                current location, battle, scene, hero position\n"
    "endturn                       battle: end the turn (as E)\n"
    "aim                           battle: aim mode (right button, toggle)\n"
    "defend [hero]                 battle: defend (X)\n"
    "pick <item>                   in hand and Use/Heal mode, as the quick list\n"
    "state <fighter> sleep|freeze|gas|burn   battle: apply a state as a hit\n"
    "attack <hero> <weapon> [target]  battle: attack as in a turn (weapon: object or class.s,\n"
    "                              given if missing; hero moved to a tile in range)\n"
    "morph <obj> <class> <mesh>    actor morph (ACTOR_MORPH)\n"
    "fxstate <obj> shock|appear|vanish|alpha N   actor effect state\n"
    "clear / close                 clear / close the console (PgUp/PgDn, wheel - scroll)";

// Starts with a feed because the first page ends without one, so the two can be appended to the
// same text. This page does end with a feed.
constexpr std::string_view kPageTwo =
    "\n"
    "show [layer] / hide <layer>   debug layers (no arg - list): walk walk2 cells\n"
    "                              areas objects hud depth shadows\n"
    "impulse                       ABA_Impulse to all doors and active animations\n"
    "placeheroes                   put the party at the camera centre\n"
    "fast [n]                      world speed x n (toggle 1/8)\n"
    "scale <percent>               model scale tweak (100)\n"
    "back                          go back to the previous location\n"
    "mute / pause                  sound on/off, world pause\n"
    "shadowstat                    shadow pixels of the last frame, cut by background depth\n"
    "keys: Up/Down history, Shift+Up/Down, PgUp/PgDn, wheel - scroll, Home/End\n";

TEST(ConsoleHelp, PagesAreTheGoldenText)
{
    std::string one;
    // The functions append to the string they get, so each page is built in its own empty one.
    appendHelp(one);
    EXPECT_EQ(one, kPageOne);
    // The exact comparison already covers the feeds; the count also guards the golden text itself
    // against a line lost or added while editing both sides alike.
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 49);
    std::string two;
    appendHelpMore(two);
    EXPECT_EQ(two, kPageTwo);
    EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 11);
}

} // namespace
} // namespace qm::console
