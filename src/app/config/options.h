// The command line: one record, filled once at the very start of the run from
// the process's arguments, that the start-up and the frame loop consult.
#pragma once

#include "launcher/settings/enums.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

// Copied as one unit into the renderer's settings.
struct RenderSettings {
    float modelScale = 1.0f;
    bool layerCache = true;
    bool depthOff = false;
    bool shadowDebug = false;
};

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct WindowSize {
    int32_t width = 1280;
    int32_t height = 960;
};

// Every text is a view into the process's argument strings, which outlive the run.
struct Options {
    static constexpr size_t kMaxConsoleCommands = 24;

    uint64_t consoleCount = 0;
    uint64_t viewerEntryNumber = 0;
    uint64_t timeMs = 0;
    std::optional<std::string_view> launcherShot;
    std::optional<std::string_view> shot;
    std::optional<std::string_view> mixDump;
    std::optional<uint64_t> quitAfterSeconds;
    std::optional<std::string_view> framesDir;
    std::optional<std::string_view> video;
    std::array<std::string_view, kMaxConsoleCommands> consoleCommands{};
    std::optional<std::string_view> archive;
    std::string_view gameDir;
    std::optional<uint64_t> loadSlot;  // 1-based
    std::optional<std::string_view> input;
    std::optional<std::string_view> start;
    RenderSettings render;
    Point2 scroll;
    uint32_t renderScale = 0;  // 0: automatic
    WindowSize window;
    uint32_t frameCount = 0;
    std::optional<uint32_t> fpsCap;
    bool autoDetail = false;
    bool heroes = false;
    bool active = false;
    bool noSfx = false;
    bool dev = false;
    bool perf = false;
    bool mute = false;
    std::optional<UpscaleMode> upscale;
    bool play = false;
    bool areas = false;
    uint8_t walkLayer = 0;  // 0..3
    bool hideObjects = false;
    LauncherTab launcherTab = LauncherTab::Play;
    bool level = false;

    // The stored console commands that run, in order.
    std::span<const std::string_view> consoleLines() const
    {
        return std::span(consoleCommands).first(static_cast<size_t>(consoleCount));
    }

    // The arguments as the process got them, the program path first. Fails
    // with BadArgs, Overflow or InvalidCharacter.
    static Result<Options> parse(std::span<const char* const> args);
};

namespace options {

Result<UpscaleMode> parseUpscale(std::string_view value);
Result<LauncherTab> parseLauncherTab(std::string_view value);

} // namespace options

} // namespace qm
