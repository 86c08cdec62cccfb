// Handing one window event to the input handler: console, menus, HUD and
// the world. A handler is made with the records it acts on; until the input
// subsystem exists the application's stand-in answers the window's close and
// the skipping of videos.
#pragma once

#include "platform/result.h"
#include "platform/sdl/events.h"

namespace qm::ui {

class InputHandler {
public:
    virtual ~InputHandler() = default;
    // True when the event asks the program to end.
    virtual Result<bool> handleEvent(const platform::Event& event) = 0;
};

} // namespace qm::ui
