// The input's own record, made once by the frame loop's owner and handed to
// the handler with every event: where the settings go, the command line's
// console rights, the mixer's master volume, and the pointer state that links
// one event to the next (the left drag, the swallowed release, the wheel).
#pragma once

#include <cstdint>

namespace qm::ui {

// The settings copy's values that the window keys change.
struct WindowSettings {
    uint8_t scaling = 0; // 0 to 5
    bool fullscreen = false;
    bool console = false; // the console is allowed in play mode
};

// Writes the whole settings copy with the window keys' values; the writer
// logs its own failures.
class SettingsWriter {
public:
    virtual ~SettingsWriter() = default;
    virtual void write(const WindowSettings& settings) = 0;
};

struct FrameInput {
    SettingsWriter* settings = nullptr; // none: the settings location is unknown
    uint32_t consoleCommands = 0;       // --console lines on the command line
    bool dev = false;                   // --dev
    float* masterVolume = nullptr;      // the mixer's; none without audio

    float dragDistance = 0.0f; // |dx| + |dy| since the left press
    bool dragArmed = false;    // the left button drags the view (developer mode)
    bool swallowRelease = false; // a panel took the press: its release does nothing

    float wheelSum = 0.0f;
    uint64_t lastWheelStepMs = 0;
    bool wheelStepped = false; // a first step needs no wait
};

} // namespace qm::ui
