// The launcher window's state: the settings copy its controls edit, the game
// folder's test, the pointer and buttons of this loop iteration, the screen
// and tab shown, and what one frame lays out and draws.
#pragma once

#include "launcher/art.h"
#include "launcher/canvas.h"
#include "launcher/game_folder.h"
#include "launcher/layout/layout.h"
#include "launcher/scrolling.h"
#include "launcher/settings/settings.h"
#include "launcher/status_text.h"
#include "launcher/text/font_atlas.h"
#include "loaders/store/io.h"
#include "platform/text.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm::platform {
class Window;
}

namespace qm::launcher {

inline constexpr uint64_t kToastMs = 2600;
inline constexpr size_t kShownPathCapacity = 1100;
inline constexpr size_t kNoteCapacity = 200;

// Makes the icons' pictures on first use and keeps them; null when one
// cannot be made (it is then not drawn).
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual const void* icon(Icon icon) = 0;
    virtual const void* background() = 0;
};

struct Launcher {
    platform::Window* window = nullptr; // the folder dialog's parent
    PictureSource* pictures = nullptr;
    Canvas* canvas = nullptr;
    const text::FontAtlas* fonts = nullptr;
    layout::Layout* layout = nullptr;
    Io* io = nullptr;

    Settings settings;
    std::string settingsFilePath; // shown in the "Settings file" box
    std::string settingsDir;      // where the user's own "mods" folder is

    uint64_t now = 0; // milliseconds, for the toast
    uint64_t toastUntil = 0;
    std::string toastText;
    GameFolder folder;

    layout::Dimensions windowSize;
    layout::Vec2 pointer{-1.0f, -1.0f};
    bool folderDialogOpen = false;
    bool closed = false;
    bool done = false;
    bool pressed = false;
    bool held = false;
    uint8_t tab = 1; // 1 display, 2 game, 3 advanced
    bool settingsOpen = false;

    std::array<char, kShownPathCapacity> gamePathShown{};
    std::array<char, kShownPathCapacity> settingsPathShown{};
    StatusText status;
    qm::text::FixedString<kNoteCapacity> fpsNote;
    qm::text::FixedString<kNoteCapacity> fpsBackgroundNote;
    Scrolling scrolling;
};

// Rescans the packages and tests settings.gamePath.
void checkGameFolder(Launcher& launcher);

// One frame: the pointer, wheel and drag to the layout, the current screen
// declared (controls act as they are declared), then drawn on the canvas.
void frame(Launcher& launcher, layout::Dimensions windowSize, float wheel);

// The toast "about" shows, and the one for a missing folder picker.
std::string aboutText();
std::string noPickerText(std::string_view settingsFilePath);

} // namespace qm::launcher
