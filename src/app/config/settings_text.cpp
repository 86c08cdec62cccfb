/*
 * Converts between the settings record and its "key = value" text. Reading goes by key name, so
 * lines may come in any order; writing goes by position, where index i of the keys, the comments
 * and the value array in formatText must mean the same setting. A new setting therefore needs an
 * entry at the same place in all three and a branch in applyLine.
 */
#include "app/config/settings_text.h"

#include "platform/numbers.h"

#include <array>

namespace qm::settings {
namespace {

constexpr size_t kTextCapacity = 8192;

// In the order of the file.
constexpr std::array<std::string_view, 13> kKeys = {
    "scaling",        "hires",            "upscale", "fullscreen", "debug",     "log",     "fps_limit",
    "fps_background", "pause_background", "console", "launcher",   "game_path", "package",
};

// An invalid value arrives here as none and leaves the field alone, so it keeps the default or
// what an earlier line gave it.
template <class T>
void assignIf(T& field, const std::optional<T>& value)
{
    if (value) field = *value;
}

// Exact words are tried first, so the prefix test decides only what they do not know:
// "adaptive-x", if it is no word of its own, still reads as Adaptive.
std::optional<ScalingMode> parseScaling(std::string_view value)
{
    if (const auto mode = scalingModeFromWord(value)) return mode;
    if (value.starts_with("adaptive")) return ScalingMode::Adaptive;
    return std::nullopt;
}

// Turns a parse error into none for assignIf. Zero passes as a real value, since both frame rate
// keys give it a meaning, and no other range is checked here.
std::optional<uint32_t> parseFrameRate(std::string_view value)
{
    const Result<uint32_t> rate = numbers::parseUnsigned<uint32_t>(value);
    if (!rate) return std::nullopt;
    return *rate;
}

// Keys are compared exactly, letter case included, though the boolean words are not. An unknown
// key falls through every branch and changes nothing. The two path keys skip assignIf, so an empty
// value is handed to setPath as well.
void applyLine(const text::KeyLine& line, Settings& s)
{
    const std::string_view key = line.key;
    const std::string_view value = line.value;
    if (key == "scaling") assignIf(s.scaling, parseScaling(value));
    else if (key == "hires") assignIf(s.hires, parseBool(value));
    else if (key == "upscale") assignIf(s.upscale, upscaleModeFromWord(value));
    else if (key == "fullscreen") assignIf(s.fullscreen, parseBool(value));
    else if (key == "debug") assignIf(s.debug, parseBool(value));
    else if (key == "log") assignIf(s.log, logLevelFromWord(value));
    else if (key == "fps_limit") assignIf(s.fpsLimit, parseFrameRate(value));
    else if (key == "fps_background") assignIf(s.fpsBackground, parseFrameRate(value));
    else if (key == "pause_background") assignIf(s.pauseBackground, parseBool(value));
    else if (key == "console") assignIf(s.console, parseBool(value));
    else if (key == "launcher") assignIf(s.launcher, parseBool(value));
    else if (key == "game_path") Settings::setPath(s.gamePath, value);
    else if (key == "package") Settings::setPath(s.package, value);
}

// Writes the two forms that parseBool accepts first, so a saved flag reads back as the same value.
std::string_view boolWord(bool value) { return value ? "1" : "0"; }

// The comment lines above each key, in the order of the keys.
constexpr std::array<std::string_view, 13> kComments = {
    "# Scaling of the 640×480 frame:\n"
    "#   integer — integer scaling (crisp pixels, may leave borders)\n"
    "#   sharp   — fill the window, sharp pixels\n"
    "#   smooth  — fill the window, smoothed\n"
    "#   stretch — stretch to the whole window/screen, no borders (4:3 distorted on 16:9)\n"
    "#   adaptive — wide window: large locations show more at the sides, battles\n"
    "#              and rooms zoomed in to fill the width (top and bottom scroll\n"
    "#              with the mouse at the edges); the UI stays in the middle;\n"
    "#              menu and inventory over a blurred copy\n"
    "#   stretch-blur — 4:3 in the middle over a blurred stretched copy (no black borders)\n",

    "# Models, shadows and effects at window resolution: 1 — yes, 0 — 640×480 as the original\n",

    "# UI, icons and portraits with hires: xbr — smoothed edges (xBR),\n"
    "# off — original pixels, just larger\n",

    "# Fullscreen: 1 — yes, 0 — window (in game: F11, Alt+Enter, Super+Enter, Ctrl+Super+F)\n",

    "# Debug overlays: battle status line, health bars, F1 line\n",

    "# Terminal messages: none, warn, info\n",

    "# Frames per second in the active window: 0 — display rate; 60 or 30 save battery\n"
    "# (the world still runs at 30 ticks per second, as the original)\n",

    "# Frames per second when the window is not focused: 0 — same as active.\n"
    "# A minimized or fully covered window is not drawn at all\n",

    "# Window unfocused or minimized: game and sound pause (1) or keep running (0)\n",

    "# Developer console (` or F2): 0 — off, 1 — on (debug commands: heal,\n"
    "# win the battle, give items, etc.)\n",

    "# Launcher window at startup (game folder and these settings): 1 — show,\n"
    "# 0 — start the game at once (hold Shift while starting to show it anyway)\n",

    "# Game directory (with dat and avi), used when no path is given at startup\n",

    "# Quillmoor package to play (a .qmp file in the game's or this folder's mods/):\n"
    "# empty — the original game\n",
};

constexpr std::string_view kHeader = "# Quillmoor port settings (not in the original). Applied at startup;\n"
                                      "# F10 and fullscreen toggles during play are saved here too.\n";

} // namespace

// None is kept apart from false so that a word such as "yes", which is not in the list, leaves a
// setting as it was and does not switch it off.
std::optional<bool> parseBool(std::string_view text)
{
    if (text == "1" || text::equalsIgnoreCase(text, "on") || text::equalsIgnoreCase(text, "true")) return true;
    if (text == "0" || text::equalsIgnoreCase(text, "off") || text::equalsIgnoreCase(text, "false")) return false;
    return std::nullopt;
}

// Lines are applied as they are met, so when a key is repeated, a later valid value replaces an
// earlier one and a later invalid one does not.
void parseText(std::string_view text, Settings& settings)
{
    text::forEachKeyLine(text, [&](const text::KeyLine& line) { applyLine(line, settings); });
}

bool isComplete(std::string_view text)
{
    // One flag for each key, not a count of lines: thirteen lines with "hires" twice and "log"
    // absent must still be reported as incomplete, so that the start-up's read writes the file
    // again.
    std::array<bool, kKeys.size()> present{};
    text::forEachKeyLine(text, [&](const text::KeyLine& line) {
        for (size_t i = 0; i < kKeys.size(); ++i)
            if (kKeys[i] == line.key) present[i] = true;
    });
    for (const bool seen : present)
        if (!seen) return false;
    return true;
}

Result<std::string> formatText(const Settings& s)
{
    // Only the order ties a value to its key. All are strings, so two swapped entries would
    // compile and be saved under each other's names, and a forgotten last one would become an
    // empty string.
    const std::array<std::string, 13> values = {
        std::string(wordOf(s.scaling)),
        std::string(boolWord(s.hires)),
        std::string(wordOf(s.upscale)),
        std::string(boolWord(s.fullscreen)),
        std::string(boolWord(s.debug)),
        std::string(wordOf(s.log)),
        std::to_string(s.fpsLimit),
        std::to_string(s.fpsBackground),
        std::string(boolWord(s.pauseBackground)),
        std::string(boolWord(s.console)),
        std::string(boolWord(s.launcher)),
        std::string(s.gamePath.view()),
        std::string(s.package.view()),
    };
    std::string out(kHeader);
    // Each round gives a blank line, the comment and the key line, for example "hires = 1". The
    // comment texts end with their own line break, without which the key would become part of the
    // comment.
    for (size_t i = 0; i < kKeys.size(); ++i) {
        out += '\n';
        out += kComments[i];
        out += kKeys[i];
        out += " = ";
        out += values[i];
        out += '\n';
    }
    // Checked once the text is whole, so the caller gets either all of it or an error, never a cut
    // file. The limit also lies well below the 65536 bytes the settings read accepts.
    if (out.size() > kTextCapacity) return Error::NoSpaceLeft;
    return out;
}

} // namespace qm::settings
