// Handing one window event to the input handler: console, menus, HUD and
// the world. The interface's event handler fills it; the application makes
// it with the records it acts on.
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
