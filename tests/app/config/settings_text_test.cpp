/*
 * Checks the text form of the settings in both directions: formatText must produce the commented
 * template byte for byte, and parseText must turn that text, or altered versions of it, back into
 * a Settings value. parseText works on a Settings object the caller already filled, so a key that
 * is absent or has an invalid value leaves what was there. isComplete answers a separate question
 * from the text alone: whether the keys are present, whatever their values. The last tests take
 * parseBool and setPath on their own, the latter with its length limit and the warning it logs.
 */
#include "app/config/settings_text.h"

#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// The file the program writes for the default settings, byte for byte.
const std::string kTemplate =
    "# Quillmoor port settings (not in the original). Applied at startup;\n"
    "# F10 and fullscreen toggles during play are saved here too.\n"
    "\n"
    "# Scaling of the 640\xc3\x97" "480 frame:\n"
    "#   integer \xe2\x80\x94 integer scaling (crisp pixels, may leave borders)\n"
    "#   sharp   \xe2\x80\x94 fill the window, sharp pixels\n"
    "#   smooth  \xe2\x80\x94 fill the window, smoothed\n"
    "#   stretch \xe2\x80\x94 stretch to the whole window/screen, no borders (4:3 distorted on 16:9)\n"
    "#   adaptive \xe2\x80\x94 wide window: large locations show more at the sides, battles\n"
    "#              and rooms zoomed in to fill the width (top and bottom scroll\n"
    "#              with the mouse at the edges); the UI stays in the middle;\n"
    "#              menu and inventory over a blurred copy\n"
    "#   stretch-blur \xe2\x80\x94 4:3 in the middle over a blurred stretched copy (no black borders)\n"
    "scaling = integer\n"
    "\n"
    "# Models, shadows and effects at window resolution: 1 \xe2\x80\x94 yes, 0 \xe2\x80\x94 640\xc3\x97" "480 as the original\n"
    "hires = 1\n"
    "\n"
    "# UI, icons and portraits with hires: xbr \xe2\x80\x94 smoothed edges (xBR),\n"
    "# off \xe2\x80\x94 original pixels, just larger\n"
    "upscale = xbr\n"
    "\n"
    "# Fullscreen: 1 \xe2\x80\x94 yes, 0 \xe2\x80\x94 window (in game: F11, Alt+Enter, Super+Enter, Ctrl+Super+F)\n"
    "fullscreen = 0\n"
    "\n"
    "# Debug overlays: battle status line, health bars, F1 line\n"
    "debug = 0\n"
    "\n"
    "# Terminal messages: none, warn, info\n"
    "log = warn\n"
    "\n"
    "# Frames per second in the active window: 0 \xe2\x80\x94 display rate; 60 or 30 save battery\n"
    "# (the world still runs at 30 ticks per second, as the original)\n"
    "fps_limit = 60\n"
    "\n"
    "# Frames per second when the window is not focused: 0 \xe2\x80\x94 same as active.\n"
    "# A minimized or fully covered window is not drawn at all\n"
    "fps_background = 15\n"
    "\n"
    "# Window unfocused or minimized: game and sound pause (1) or keep running (0)\n"
    "pause_background = 1\n"
    "\n"
    "# Developer console (` or F2): 0 \xe2\x80\x94 off, 1 \xe2\x80\x94 on (debug commands: heal,\n"
    "# win the battle, give items, etc.)\n"
    "console = 0\n"
    "\n"
    "# Launcher window at startup (game folder and these settings): 1 \xe2\x80\x94 show,\n"
    "# 0 \xe2\x80\x94 start the game at once (hold Shift while starting to show it anyway)\n"
    "launcher = 1\n"
    "\n"
    "# Game directory (with dat and avi), used when no path is given at startup\n"
    "game_path = \n"
    "\n"
    "# Quillmoor package to play (a .qmp file in the game's or this folder's mods/):\n"
    "# empty \xe2\x80\x94 the original game\n"
    "package = \n";

// The whole text is compared, so a changed remark, default or key order in the writer needs the
// same change in kTemplate. The literals there are split after \xc3\x97 because a hex escape takes
// in every hex digit that follows and would swallow the 480.
TEST(SettingsText, DefaultsWriteTheTemplate)
{
    const Result<std::string> text = settings::formatText(kDefaultSettings);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, kTemplate);
}

TEST(SettingsText, TheTemplateReadsBackAsTheDefaultsAndIsComplete)
{
    Settings s;
    // Differs from the 60 in the template, so the comparison below holds only if parseText really
    // stored the number it read.
    s.fpsLimit = 1;
    settings::parseText(kTemplate, s);
    EXPECT_EQ(s, kDefaultSettings);
    // game_path and package have nothing after the equals sign here, so an empty value counts as
    // present.
    EXPECT_TRUE(settings::isComplete(kTemplate));
}

// Each of the thirteen values differs from the one in the template, so a key that the writer or
// the reader drops shows up as a difference instead of passing by way of a default.
TEST(SettingsText, EveryValueSurvivesAWriteAndARead)
{
    Settings s;
    s.scaling = ScalingMode::StretchBlur;
    s.hires = false;
    s.upscale = UpscaleMode::Off;
    s.fullscreen = true;
    s.debug = true;
    s.log = LogLevel::None;
    // The largest value of 32 unsigned bits. One more, 4294967296, is refused in the table of
    // ReadRules and leaves the earlier value.
    s.fpsLimit = 4294967295u;
    s.fpsBackground = 0;
    s.pauseBackground = false;
    s.console = true;
    s.launcher = false;
    // Blanks, a hash, an equals sign and two-byte UTF-8 letters must all survive: the line is
    // split at its first equals sign only, and a hash inside a value does not start a remark.
    ASSERT_TRUE(s.gamePath.set("/games/Harrowdeep #1 = the \xd0\xb8\xd0\xb3\xd1\x80\xd0\xb0"));
    // Exactly the longest path that is accepted; 1025 bytes are too many, as the warning test
    // further down shows.
    ASSERT_TRUE(s.package.set(std::string(1024, 'p')));
    const Result<std::string> text = settings::formatText(s);
    ASSERT_TRUE(text.ok());
    Settings back;
    settings::parseText(*text, back);
    EXPECT_EQ(back, s);
    // Reading back would also succeed if writer and reader agreed on some escaping, so this checks
    // that the path stands in the file as it is.
    EXPECT_NE(text->find("game_path = /games/Harrowdeep #1 = the"), std::string::npos);
}

using Expect = void (*)(Settings&);

// One input for parseText and isComplete. The expectation is a function applied to a fresh copy of
// the defaults, so a row states only what its text changes; an empty function means the text must
// leave the defaults as they are.
struct ReadCase {
    const char* name;
    std::string text;
    Expect expect;  // changes from the defaults
    // Independent of the values: a text full of question marks is complete, while valid values
    // with one key left out are not.
    bool complete;
};

// Rows that append to kTemplate contain the key twice, and the last valid line decides: fps_limit
// goes from 60 to 30 and the following x leaves 30. Paths differ, since an empty path is valid: /x
// followed by an empty game_path ends up empty.
TEST(SettingsText, ReadRules)
{
    // Some rows first move a value away from its default. After hires = 0, ON must bring back
    // true, which proves the word was understood; hires = ON alone would look the same as an
    // ignored line. For numbers, 1_000 reads as 1000 and -0 as 0, while -5 leaves 60. The word
    // adaptive-wide is taken as adaptive, but Sharp with a capital is refused.
    const ReadCase cases[] = {
        {"empty file", "", [](Settings&) {}, false},
        {"all keys, some invalid", kTemplate + "scaling = big\nhires = maybe\nfps_limit = x\nlog = loud\n",
         [](Settings&) {}, true},
        {"adaptive prefix", kTemplate + "scaling = adaptive-wide\n",
         [](Settings& s) { s.scaling = ScalingMode::Adaptive; }, true},
        {"each scaling word", kTemplate + "scaling = smooth\n", [](Settings& s) { s.scaling = ScalingMode::Smooth; },
         true},
        {"stretch-blur", kTemplate + "scaling = stretch-blur\n",
         [](Settings& s) { s.scaling = ScalingMode::StretchBlur; }, true},
        {"scaling case matters", kTemplate + "scaling = Sharp\n", [](Settings&) {}, true},
        {"scaling with a blank", kTemplate + "scaling = stretch blur\n", [](Settings&) {}, true},
        {"hires ON", kTemplate + "hires = 0\nhires = ON\n", [](Settings&) {}, true},
        {"hires True", kTemplate + "hires = 0\nhires = True\n", [](Settings&) {}, true},
        {"hires yes keeps the earlier value", kTemplate + "hires = 0\nhires = yes\n",
         [](Settings& s) { s.hires = false; }, true},
        {"hires yes keeps the default", kTemplate + "hires = yes\n", [](Settings&) {}, true},
        {"bool words", kTemplate + "fullscreen = TRUE\ndebug = on\npause_background = Off\nlauncher = false\n",
         [](Settings& s) {
             // Boolean words ignore letter case, so TRUE and Off work here, whereas INFO for log
             // and OFF for upscale leave the old value.
             s.fullscreen = true;
             s.debug = true;
             s.pauseBackground = false;
             s.launcher = false;
         },
         true},
        {"log INFO", kTemplate + "log = INFO\n", [](Settings&) {}, true},
        {"log info", kTemplate + "log = info\n", [](Settings& s) { s.log = LogLevel::Info; }, true},
        {"log none", kTemplate + "log = none\n", [](Settings& s) { s.log = LogLevel::None; }, true},
        {"upscale off", kTemplate + "upscale = off\n", [](Settings& s) { s.upscale = UpscaleMode::Off; }, true},
        {"upscale OFF", kTemplate + "upscale = OFF\n", [](Settings&) {}, true},
        {"fps underscores", kTemplate + "fps_limit = 1_000\n", [](Settings& s) { s.fpsLimit = 1000; }, true},
        {"fps negative", kTemplate + "fps_limit = -5\n", [](Settings&) {}, true},
        {"fps too large", kTemplate + "fps_limit = 4294967296\n", [](Settings&) {}, true},
        {"fps minus zero", kTemplate + "fps_background = -0\n", [](Settings& s) { s.fpsBackground = 0; }, true},
        {"last valid value wins", kTemplate + "fps_limit = 30\nfps_limit = x\n",
         [](Settings& s) { s.fpsLimit = 30; }, true},
        {"no blanks around =", kTemplate + "console=1\n", [](Settings& s) { s.console = true; }, true},
        {"tabs and blanks", kTemplate + " \tfps_limit\t=\t30 \t\n", [](Settings& s) { s.fpsLimit = 30; }, true},
        {"no remark after a value", kTemplate + "console = 1   # on\n", [](Settings&) {}, true},
        {"indented comment", kTemplate + "   # console = 1\n", [](Settings&) {}, true},
        {"line without =", kTemplate + "console 1\n", [](Settings&) {}, true},
        {"key case matters", "Scaling = sharp\n" + kTemplate.substr(kTemplate.find("hires = 1")),
         [](Settings&) {}, false},
        {"carriage returns", "fps_limit = 30\r\nlog = info\r\n", [](Settings& s) {
             // The carriage return before each newline must not become part of the value, or 30
             // and info would both be refused. Only two keys are present, hence not complete.
             s.fpsLimit = 30;
             s.log = LogLevel::Info;
         },
         false},
        {"last line without newline", kTemplate + "fps_background = 7", [](Settings& s) { s.fpsBackground = 7; },
         true},
        {"hash and equals inside a path", kTemplate + "game_path = /a#b=c \n",
         [](Settings& s) { (void)s.gamePath.set("/a#b=c"); }, true},
        {"empty path", "game_path = /x\ngame_path =\n", [](Settings&) {}, false},
        {"package", kTemplate + "package = x.qmp\n", [](Settings& s) { (void)s.package.set("x.qmp"); }, true},
        {"invalid values still count as present",
         "scaling=?\nhires=?\nupscale=?\nfullscreen=?\ndebug=?\nlog=?\nfps_limit=?\nfps_background=?\n"
         "pause_background=?\nconsole=?\nlauncher=?\ngame_path=?\npackage=?\n",
         [](Settings& s) {
             (void)s.gamePath.set("?");
             (void)s.package.set("?");
         },
         true},
        {"one key missing", "scaling=sharp\nhires=0\nupscale=off\nfullscreen=1\ndebug=1\nlog=info\nfps_limit=1\n"
                            "fps_background=2\npause_background=0\nconsole=1\nlauncher=0\ngame_path=g\n",
         [](Settings& s) {
             // All twelve keys in the text are taken over even though package is missing; an
             // incomplete file is still read.
             s.scaling = ScalingMode::Sharp;
             s.hires = false;
             s.upscale = UpscaleMode::Off;
             s.fullscreen = true;
             s.debug = true;
             s.log = LogLevel::Info;
             s.fpsLimit = 1;
             s.fpsBackground = 2;
             s.pauseBackground = false;
             s.console = true;
             s.launcher = false;
             (void)s.gamePath.set("g");
         },
         false},
        {"a key only in a comment", "# package = x\n" + kTemplate.substr(0, kTemplate.find("package = ")),
         [](Settings&) {}, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects start from the same defaults, so a field the row does not mention must come
        // through parseText unchanged.
        Settings expected = kDefaultSettings;
        c.expect(expected);
        Settings read = kDefaultSettings;
        settings::parseText(c.text, read);
        EXPECT_EQ(read, expected);
        // Remarks do not count as keys: the row that has package only behind a hash must give
        // false.
        EXPECT_EQ(settings::isComplete(c.text), c.complete);
    }
}

// Words are compared as text, not as numbers, so 01 and 2 are refused although they look like
// integers.
TEST(SettingsText, ParseBoolWords)
{
    // An empty optional means that the word is no boolean. parseBool does not trim, so a leading
    // blank is refused here, while the blank after the equals sign in a settings line does no
    // harm.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"1", true},  {"on", true},     {"ON", true},     {"true", true},      {"tRuE", true},
        {"0", false}, {"off", false},   {"Off", false},   {"false", false},    {"FALSE", false},
        {"yes", {}},  {"2", {}},        {"", {}},         {"01", {}},          {" 1", {}},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(settings::parseBool(text), value);
    }
}

TEST(SettingsText, APathThatDoesNotFitIsIgnoredWithAWarning)
{
    // Has to exist before the parse, so that the warning lands in its lines.
    log::Capture capture;
    Settings s;
    // The second line is one byte over the limit. It is dropped whole, not cut to 1024 bytes, and
    // the path from the first line stays.
    settings::parseText("game_path = /kept\ngame_path = " + std::string(1025, 'a') + "\n", s);
    EXPECT_EQ(s.gamePath.view(), "/kept");
    // The message quotes only the first 64 bytes and then three dots. Comparing the whole list
    // also proves that there was just one warning.
    EXPECT_EQ(capture.lines(),
              std::vector<std::string>{"warning: path longer than 1024 bytes ignored: " + std::string(64, 'a') + "..."});

    const std::string fits(1024, 'b');
    // The limit is inclusive: 1024 bytes are stored in full, and the line count below stays at one
    // because nothing new was logged.
    Settings::setPath(s.package, fits);
    EXPECT_EQ(s.package.view(), fits);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(SettingsText, ThePathWarningIsSilentAtLevelNone)
{
    log::Capture capture;
    log::setLevel(0);
    Settings s;
    // The level silences only the message; the path that is too long is refused all the same and
    // the field stays empty.
    Settings::setPath(s.gamePath, std::string(2000, 'x'));
    EXPECT_TRUE(s.gamePath.empty());
    EXPECT_TRUE(capture.lines().empty());
}

} // namespace
} // namespace qm
