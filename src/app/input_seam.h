// Handing one window event to the input handler: console, menus, HUD and
// the world. Until the input subsystem exists a stand-in answers the window's
// close and the skipping of videos.
#pragma once

#include "platform/result.h"
#include "platform/sdl/events.h"

namespace qm::app {

struct App;

class InputHandler {
public:
    virtual ~InputHandler() = default;
    // True when the event asks the program to end.
    virtual Result<bool> handleEvent(App& app, const platform::Event& event) = 0;
};

class StandInInput final : public InputHandler {
public:
    Result<bool> handleEvent(App& app, const platform::Event& event) override;
};

} // namespace qm::app
