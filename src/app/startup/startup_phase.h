// The steps of the start-up to the first frame, in their order. The run
// tells an observer (the start-up benchmark) as each one ends, so that each
// can be timed apart inside the run itself.
#pragma once

#include <cstdint>
#include <functional>

namespace qm::app {

enum class StartupPhase : uint8_t {
    GameFolder,  // the game folder, the package and the project
    StartOption, // the start option, the archive list, the override folders and the game data
    Window,      // the window, the renderer, the audio output and the tunables
    Sources,     // the asset sources, the classic texts and the entity source
    Interface,   // the dialog font, the HUD textures, the sprite store and the safe keypad
    MenuAssets,  // in play mode, the main menu's assets
    PlayStart,   // the saves folder, the options file and the start-up videos
    FirstEntry,  // the first entry: the viewer's archive, its level and the start steps
    StartView,   // before a capture: the world ticks of --time and the start view
    Frame,       // the first frame drawn and captured
};

using PhaseObserver = std::function<void(StartupPhase)>;

// Tells the observer, if any, that the phase has ended.
inline void markPhase(const PhaseObserver* observer, StartupPhase phase)
{
    if (observer != nullptr && *observer) (*observer)(phase);
}

} // namespace qm::app
