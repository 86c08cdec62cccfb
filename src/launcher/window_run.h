// The launcher window's life: opening it (SDL's video part, the window and
// renderer, the baked fonts, the layout), its event loop until PLAY or
// closing, or the three quiet frames of a picture, and closing it again.
#pragma once

#include "launcher/settings/enums.h"
#include "launcher/settings/settings.h"
#include "loaders/store/io.h"
#include "platform/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qm::launcher {

struct Launcher;

enum class Outcome : uint8_t {
    Play,           // the settings were handed back
    Closed,         // dismissed: the run ends with success
    PictureWritten, // the run ends with success
};

struct RunRequest {
    Io* io = nullptr;
    std::string_view settingsFolder;            // empty when there is none
    std::optional<std::string_view> settingsFile; // shown; "quillmoor.cfg" without one
    std::string_view gamePath;                  // from the command line; empty for none
    LauncherTab tab = LauncherTab::Play;
    std::optional<std::string_view> picture;    // write the window's picture here instead of running
    // Called with the launcher's state before each wait for events, and in
    // picture mode once after the last frame (tests push their events and
    // read the layout here).
    std::function<void(const Launcher&)> beforeWait;
};

// On Play the settings are replaced by the launcher's edited copy; otherwise
// they are untouched. Errors: SdlInit (also when SDL would use its invisible
// "offscreen" or "dummy" driver for the interactive window, unless
// SDL_VIDEODRIVER names it), SdlWindow, the fonts' FontInit, FontAtlasFull,
// FontPack or OutOfMemory, Sdl for the atlas texture, and in picture mode
// ReadPixels or the PNG write's error.
Result<Outcome> run(const RunRequest& request, Settings& settings);

// Whether the interactive launcher may use the video driver: the invisible
// ones only when the environment's choice names them.
bool driverShowsWindows(std::string_view driver, std::optional<std::string_view> requested);

} // namespace qm::launcher
