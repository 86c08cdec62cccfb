/*
 * Turns window, keyboard and mouse events into changes of the Launcher's flags, pointer and tab.
 * applyEvent takes one event at a time and answers true for a resize alone; key presses go on to
 * keyDown. Leaving and playing both set done, and closed tells the two apart. takeFolder ends the
 * folder dialog, then stores and tests a chosen path.
 */
#include "launcher/input.h"

#include "launcher/screens.h"

namespace qm::launcher {
namespace {

void close(Launcher& launcher)
{
    launcher.closed = true;
    launcher.done = true;
}

void keyDown(Launcher& launcher, platform::Keycode key)
{
    switch (key) {
    case platform::key::kEscape:
        if (launcher.settingsOpen)
            launcher.settingsOpen = false;
        else
            close(launcher);
        return;
    case platform::key::kReturn:
    case platform::key::kKeypadEnter:
        if (playAvailable(launcher)) {
            launcher.closed = false;
            launcher.done = true;
        }
        return;
    case platform::key::kRight:
    case platform::key::kDown:
        // Tabs run from 1 to 3 and wrap round: 2 goes to 3, and 3 goes back to 1.
        if (launcher.settingsOpen) launcher.tab = launcher.tab >= 3 ? 1 : static_cast<uint8_t>(launcher.tab + 1);
        return;
    case platform::key::kLeft:
    case platform::key::kUp:
        if (launcher.settingsOpen) launcher.tab = launcher.tab <= 1 ? 3 : static_cast<uint8_t>(launcher.tab - 1);
        return;
    default: return;
    }
}

} // namespace

bool applyEvent(Launcher& launcher, const platform::Event& event, float& wheel)
{
    using platform::EventType;
    switch (event.type) {
    case EventType::Quit:
    case EventType::WindowCloseRequested: close(launcher); return false;
    case EventType::KeyDown: keyDown(launcher, event.key); return false;
    case EventType::MouseMotion: launcher.pointer = {event.x, event.y}; return false;
    case EventType::MouseButtonDown:
        launcher.pointer = {event.x, event.y};
        if (event.button == platform::mouse_button::kLeft) {
            launcher.pressed = true;
            launcher.held = true;
        }
        return false;
    case EventType::MouseButtonUp:
        launcher.pointer = {event.x, event.y};
        // Only held ends here; pressed stays set, so a press and release that arrive together
        // still leave the press to be seen.
        if (event.button == platform::mouse_button::kLeft) launcher.held = false;
        return false;
    case EventType::MouseWheel: wheel += event.wheelY; return false;
    case EventType::WindowResized: return true;
    case EventType::WindowMouseLeave: launcher.pointer = {-1.0f, -1.0f}; return false;
    default: return false;
    }
}

void takeFolder(Launcher& launcher, std::string_view folder)
{
    // Cleared before the empty test, so that a cancel ends the dialog too.
    launcher.folderDialogOpen = false;
    if (folder.empty()) return;
    Settings::setPath(launcher.settings.gamePath, folder);
    // Must follow setPath, since the test reads settings.gamePath.
    checkGameFolder(launcher);
}

} // namespace qm::launcher
