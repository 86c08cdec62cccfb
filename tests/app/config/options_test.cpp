/*
 * Runs Options::parse over short argument lists and checks the fields or the error that come out.
 * Most tests go through parseOk, which expects success; those about refused input call parseArgs
 * and look at the error itself. Together they fix how the walk over the arguments shares them out
 * between options, values and positional places, how numbers and words are read, and which checks
 * wait until the walk is over.
 */
#include "app/config/options.h"

#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qm {
namespace {

// The arguments after the program path.
Result<Options> parseArgs(std::vector<const char*> args)
{
    // Options::parse takes the program path as its first argument, so a name is put in front;
    // without it the first real argument would be taken for the program.
    args.insert(args.begin(), "quillmoor");
    return Options::parse(args);
}

Options parseOk(std::vector<const char*> args)
{
    // The function returns a value, so a fatal ASSERT cannot be used here. A failed parse is
    // recorded and default options are handed back, which lets the calling test run on.
    Result<Options> options = parseArgs(std::move(args));
    EXPECT_TRUE(options.ok()) << errorName(options.error());
    return options.ok() ? *options : Options{};
}

std::vector<std::string> consoleLines(const Options& options)
{
    // Copied into strings of their own, because callers pass a temporary Options that is gone once
    // the statement ends.
    return {options.consoleLines().begin(), options.consoleLines().end()};
}

TEST(Options, DefaultsWithOnlyAGameFolder)
{
    const Options o = parseOk({"/g"});
    EXPECT_EQ(o.gameDir, "/g");
    EXPECT_FALSE(o.archive);
    EXPECT_FALSE(o.play);
    EXPECT_EQ(o.render.modelScale, 1.0f);
    EXPECT_TRUE(o.render.layerCache);
    EXPECT_EQ(o.window.width, 1280);
    EXPECT_EQ(o.window.height, 960);
    EXPECT_EQ(o.launcherTab, LauncherTab::Play);
    EXPECT_EQ(o.consoleCount, 0u);
}

// Play is set by the empty argument list alone: the test above gives just a folder and play stays
// false.
TEST(Options, NoArgumentsAtAllSetPlay)
{
    const Options o = parseOk({});
    EXPECT_TRUE(o.play);
    EXPECT_TRUE(o.gameDir.empty());
}

struct PositionalCase {
    std::vector<const char*> args;
    const char* gameDir;
    const char* archive;  // nullptr: none
};

TEST(Options, PositionalArgumentsAndGameFolder)
{
    // The first positional argument is the game folder, even an empty one, and it wins over
    // --game-dir wherever that stands. Later ones set the archive, each replacing the last: a, b,
    // c gives folder a and archive c. An argument that matches no option exactly, such as --PLAY
    // or --time=5, is positional too, and so are --time, --scroll, --walk, --console,
    // --model-scale and --window when nothing follows them.
    const PositionalCase cases[] = {
        {{"--foo"}, "--foo", nullptr},
        {{"--time=5"}, "--time=5", nullptr},
        {{"--PLAY"}, "--PLAY", nullptr},
        {{""}, "", nullptr},
        {{"", "--game-dir", "/g"}, "", nullptr},
        {{"a", "b", "c"}, "a", "c"},
        {{"--time"}, "--time", nullptr},
        {{"g", "--time"}, "g", "--time"},
        {{"g", "--scroll"}, "g", "--scroll"},
        {{"g", "--walk"}, "g", "--walk"},
        {{"g", "--console"}, "g", "--console"},
        {{"g", "--model-scale"}, "g", "--model-scale"},
        {{"g", "--window"}, "g", "--window"},
        {{"--game-dir", "/g", "--play"}, "/g", nullptr},
        {{"/h", "--game-dir", "/g"}, "/h", nullptr},
        {{"--game-dir", "/g", "/h"}, "/h", nullptr},
        {{"--game-dir", "--play"}, "--play", nullptr},
        {{"g", "--archive", "x", "y"}, "g", "y"},
        {{"g", "y", "--archive", "x"}, "g", "x"},
        {{"--archive", "x"}, "", "x"},
    };
    for (const PositionalCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Options o = parseOk(c.args);
        EXPECT_EQ(o.gameDir, c.gameDir);
        if (c.archive == nullptr) {
            EXPECT_FALSE(o.archive);
        } else {
            ASSERT_TRUE(o.archive);
            EXPECT_EQ(*o.archive, c.archive);
        }
    }
}

TEST(Options, EveryMandatoryValueMissingIsBadArgs)
{
    // Unlike the options that turn positional without a value, these fail when they come last. The
    // two time options differ here: --time-ms needs its value, while a final --time is taken as a
    // positional argument.
    const char* names[] = {"--game-dir", "--archive", "--image", "--walk-layer", "--hires", "--upscale", "--fps",
                           "--quit-after", "--load-slot", "--input", "--start", "--n-console", "--video", "--frames",
                           "--frames-dir", "--mix-dump", "--shot", "--launcher-shot", "--launcher-tab", "--time-ms"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Result<Options> r = parseArgs({"g", name});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), Error::BadArgs);
    }
}

TEST(Options, FlagsSetTheirFields)
{
    const Options o = parseOk({"g", "--shadow-debug", "--no-depth", "--no-layer-cache", "--level", "--hide-objects",
                               "--areas", "--play", "--no-sfx", "--mute", "--perf", "--active", "--auto-detail",
                               "--heroes", "--dev"});
    EXPECT_TRUE(o.render.shadowDebug);
    EXPECT_TRUE(o.render.depthOff);
    // The one flag here whose field starts true and is cleared; the others set a field to true.
    EXPECT_FALSE(o.render.layerCache);
    EXPECT_TRUE(o.level);
    EXPECT_TRUE(o.hideObjects);
    EXPECT_TRUE(o.areas);
    EXPECT_TRUE(o.play);
    EXPECT_TRUE(o.noSfx);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.perf);
    EXPECT_TRUE(o.active);
    EXPECT_TRUE(o.autoDetail);
    EXPECT_TRUE(o.heroes);
    EXPECT_TRUE(o.dev);
    // Shows that each flag was recognised: with the folder already given, an unknown flag would
    // have become the archive.
    EXPECT_FALSE(o.archive);
}

TEST(Options, TextValuesAreTakenWhateverTheyLookLike)
{
    // A text option takes the next argument unseen. Here --play is the file name for --shot, so
    // the play flag stays off.
    const Options o = parseOk({"g", "--shot", "--play", "--input", "@script.txt", "--start", "battle:b",
                               "--video", "intro", "--frames-dir", "out", "--mix-dump", "mix.raw",
                               "--launcher-shot", "l.png"});
    EXPECT_FALSE(o.play);
    EXPECT_EQ(o.shot.value_or(""), "--play");
    EXPECT_EQ(o.input.value_or(""), "@script.txt");
    EXPECT_EQ(o.start.value_or(""), "battle:b");
    EXPECT_EQ(o.video.value_or(""), "intro");
    EXPECT_EQ(o.framesDir.value_or(""), "out");
    EXPECT_EQ(o.mixDump.value_or(""), "mix.raw");
    EXPECT_EQ(o.launcherShot.value_or(""), "l.png");
}

TEST(Options, ConsoleCommandsAndTheirCount)
{
    EXPECT_EQ(consoleLines(parseOk({"g", "--console", "--play"})), std::vector<std::string>{"--play"});
    EXPECT_EQ(consoleLines(parseOk({"g", "--console", "a", "--console", "b", "--n-console", "1"})),
              std::vector<std::string>{"a"});
    EXPECT_EQ(consoleLines(parseOk({"g", "--n-console", "0", "--console", "a"})), std::vector<std::string>{"a"});
    EXPECT_EQ(consoleLines(parseOk({"g", "--console", "a", "--n-console", "5"})), std::vector<std::string>{"a"});
    // The count cuts the list at the point where it is read and does not cap later commands: a and
    // b are cut to a, then c is added, giving a and c. A count above the number held changes
    // nothing, and a count of 0 before the first command has nothing to cut.
    EXPECT_EQ(consoleLines(parseOk({"g", "--console", "a", "--console", "b", "--n-console", "1", "--console", "c"})),
              (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(parseOk({"g", "--console", "--play"}).play);
}

TEST(Options, A25thConsoleCommandIsDroppedButConsumed)
{
    std::vector<std::string> values;
    for (int i = 0; i < 25; ++i) values.push_back("c" + std::to_string(i));
    // The pointers are taken in a second loop, after values has stopped growing; growth moves the
    // strings and would leave earlier pointers dangling.
    std::vector<const char*> args;
    for (const std::string& v : values) {
        args.push_back("--console");
        args.push_back(v.c_str());
    }
    // Placed last to show that the value of the dropped command was consumed. Had c24 been left
    // over, it would be the game folder and g the archive.
    args.push_back("g");
    const Options o = parseOk(args);
    EXPECT_EQ(o.consoleCount, 24u);
    EXPECT_EQ(o.consoleLines().back(), "c23");
    EXPECT_EQ(o.gameDir, "g");
    EXPECT_FALSE(o.archive);
}

// Error::None stands for a parse that must succeed.
struct NumberCase {
    std::vector<const char*> args;
    Error error;
};

TEST(Options, NumberRulesPerOption)
{
    // Each option's range follows its type, and a value outside it is Overflow, also a negative
    // one for an unsigned type, though -0 passes as zero. Text that is no number is
    // InvalidCharacter, and an underscore may stand only between digits. For --walk, 3 fits the
    // two bits but is refused as BadArgs, while 4 already overflows them. A pair ignores what
    // follows its second comma, so 1,2,x is accepted.
    const NumberCase cases[] = {
        // unsigned 64-bit
        {{"--time", "18446744073709551615"}, Error::None},
        {{"--time", "18446744073709551616"}, Error::Overflow},
        {{"--time-ms", "18446744073709551616"}, Error::Overflow},
        {{"--image", "18446744073709551616"}, Error::Overflow},
        {{"--quit-after", "18446744073709551616"}, Error::Overflow},
        {{"--load-slot", "18446744073709551616"}, Error::Overflow},
        {{"--n-console", "18446744073709551616"}, Error::Overflow},
        {{"--image", "-3"}, Error::Overflow},
        {{"--image", "3x"}, Error::InvalidCharacter},
        // unsigned 32-bit
        {{"--hires", "4294967295"}, Error::None},
        {{"--hires", "4294967296"}, Error::Overflow},
        {{"--fps", "4294967296"}, Error::Overflow},
        {{"--frames", "4294967296", "--frames-dir", "d"}, Error::Overflow},
        {{"--fps", "-1"}, Error::Overflow},
        {{"--fps", "-0"}, Error::None},
        {{"--fps", "_1"}, Error::InvalidCharacter},
        {{"--fps", "1_"}, Error::InvalidCharacter},
        {{"--fps", ""}, Error::InvalidCharacter},
        {{"--fps", "+"}, Error::InvalidCharacter},
        {{"--fps", " 1"}, Error::InvalidCharacter},
        // two bits, 3 refused by --walk only
        {{"--walk", "3"}, Error::BadArgs},
        {{"--walk", "4"}, Error::Overflow},
        {{"--walk-layer", "4"}, Error::Overflow},
        {{"--walk", "x"}, Error::InvalidCharacter},
        // signed 32-bit pairs
        {{"--window", "-2147483648,2147483647"}, Error::None},
        {{"--window", "2147483648"}, Error::Overflow},
        {{"--window", "800,-2147483649"}, Error::Overflow},
        {{"--window", "800,"}, Error::InvalidCharacter},
        {{"--window", ",600"}, Error::InvalidCharacter},
        // floats
        {{"--scroll", "5,"}, Error::InvalidCharacter},
        {{"--scroll", "1.5e"}, Error::InvalidCharacter},
        {{"--scroll", "1,2,x"}, Error::None},
        {{"--model-scale", "abc"}, Error::InvalidCharacter},
        {{"--model-scale", "1,5"}, Error::InvalidCharacter},
        // words
        {{"--upscale", "XBR"}, Error::BadArgs},
        {{"--launcher-tab", "Display"}, Error::BadArgs},
        // end-of-walk checks
        {{"--load-slot", "0"}, Error::BadArgs},
        {{"--load-slot", "-0"}, Error::BadArgs},
        {{"--load-slot", "1"}, Error::None},
        {{"--frames", "0"}, Error::None},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result<Options> r = parseArgs(c.args);
        if (c.error == Error::None) {
            EXPECT_TRUE(r.ok()) << errorName(r.error());
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(Options, ParsedNumberValues)
{
    // A leading plus and underscores between digits are accepted: 1_500 is read as 1500 and +7 as
    // 7.
    const Options o = parseOk({"g", "--time", "1_500", "--image", "+7", "--hires", "3", "--fps", "1_000",
                               "--quit-after", "9", "--load-slot", "2", "--frames", "4", "--frames-dir", "d",
                               "--walk", "2"});
    EXPECT_EQ(o.timeMs, 1500u);
    EXPECT_EQ(o.viewerEntryNumber, 7u);
    EXPECT_EQ(o.renderScale, 3u);
    EXPECT_EQ(o.fpsCap, 1000u);
    EXPECT_EQ(o.quitAfterSeconds, 9u);
    EXPECT_EQ(o.loadSlot, 2u);
    EXPECT_EQ(o.frameCount, 4u);
    EXPECT_EQ(o.walkLayer, 2);
    // Layer 3 is open to --walk-layer although --walk refuses it.
    EXPECT_EQ(parseOk({"g", "--walk-layer", "3"}).walkLayer, 3);
    // Both options write the same field, so the one given last counts, whichever it is.
    EXPECT_EQ(parseOk({"g", "--time-ms", "40", "--time", "7"}).timeMs, 7u);
    EXPECT_EQ(parseOk({"g", "--time", "7", "--time-ms", "40"}).timeMs, 40u);
}

TEST(Options, TwoNumberValues)
{
    // Both options share the float columns; the window sizes used here are small whole numbers, so
    // the cast back to int32_t is exact.
    struct Case {
        const char* option;
        const char* value;
        float first;
        float second;
    };
    // With one number, --scroll takes 0 for the second and --window keeps the default height of
    // 960. A third part is dropped. Hexadecimal and underscores work in floats as well: 0x10,1_0.5
    // gives 16 and 10.5.
    const Case cases[] = {
        {"--scroll", "5", 5, 0},
        {"--scroll", "1.5,-2", 1.5f, -2},
        {"--scroll", "0x10,1_0.5", 16, 10.5f},
        {"--scroll", "1,2,3", 1, 2},
        {"--window", "800", 800, 960},
        {"--window", "800,600,7", 800, 600},
        {"--window", "-1,-0", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value);
        const Options o = parseOk({"g", c.option, c.value});
        // Wrapped in a string_view so that the text is compared and not the two pointers.
        if (std::string_view(c.option) == "--scroll") {
            EXPECT_EQ(o.scroll.x, c.first);
            EXPECT_EQ(o.scroll.y, c.second);
        } else {
            EXPECT_EQ(o.window.width, static_cast<int32_t>(c.first));
            EXPECT_EQ(o.window.height, static_cast<int32_t>(c.second));
        }
    }
}

TEST(Options, FloatFormsOfModelScale)
{
    // A hexadecimal float has a power of two as its exponent: 0x1p-1 is 1 × 2^-1, or 0.5.
    EXPECT_EQ(parseOk({"g", "--model-scale", "0x1p-1"}).render.modelScale, 0.5f);
    EXPECT_EQ(parseOk({"g", "--model-scale", "2.5e1"}).render.modelScale, 25.0f);
    EXPECT_TRUE(std::isinf(parseOk({"g", "--model-scale", "inf"}).render.modelScale));
    // NaN is unequal even to itself, so EXPECT_EQ could not check it. Both inf and nan pass the
    // parser as they are.
    EXPECT_TRUE(std::isnan(parseOk({"g", "--model-scale", "nan"}).render.modelScale));
}

TEST(Options, WordValues)
{
    EXPECT_EQ(parseOk({"g", "--upscale", "off"}).upscale, UpscaleMode::Off);
    EXPECT_EQ(parseOk({"g", "--upscale", "xbr"}).upscale, UpscaleMode::Xbr);
    // Without the option the mode is empty, which keeps "not given" apart from an explicit off.
    EXPECT_FALSE(parseOk({"g"}).upscale);
    const std::pair<const char*, LauncherTab> tabs[] = {{"play", LauncherTab::Play},
                                                        {"display", LauncherTab::Display},
                                                        {"game", LauncherTab::Game},
                                                        {"advanced", LauncherTab::Advanced}};
    for (const auto& [word, tab] : tabs) EXPECT_EQ(parseOk({"g", "--launcher-tab", word}).launcherTab, tab);
    // Words must match whole and in lower case; a capital or a trailing space is enough to be
    // refused.
    EXPECT_EQ(options::parseUpscale("Off").error(), Error::BadArgs);
    EXPECT_EQ(options::parseLauncherTab("game ").error(), Error::BadArgs);
}

TEST(Options, FramesWithoutFolderWritesItsLineThenFails)
{
    // The error value alone does not say what is wrong, so the line in the log is part of the
    // result. A frame count of 0 needs no folder, as the number table shows.
    log::Capture capture;
    const Result<Options> r = parseArgs({"g", "--frames", "2"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), Error::BadArgs);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"error: --frames N needs --frames-dir DIR"});
}

TEST(Options, AParseErrorEndsTheWalkAtOnce)
{
    log::Capture capture;
    // The bad --fps value stops the walk before --frames is reached, so the error is the number's
    // own and the line about the missing folder is not written.
    EXPECT_EQ(parseArgs({"--fps", "x", "--frames", "2"}).error(), Error::InvalidCharacter);
    // The load slot is checked before the frame count.
    EXPECT_EQ(parseArgs({"--load-slot", "0", "--frames", "2"}).error(), Error::BadArgs);
    // Covers both parses above: BadArgs alone could also come from the frame check, and only the
    // missing line shows that the load slot failed first.
    EXPECT_TRUE(capture.lines().empty());
}

} // namespace
} // namespace qm
