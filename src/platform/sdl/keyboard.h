// The keyboard as it is now: keys by name, held modifiers and keys, text
// input on a window, and whether Shift is held when the program starts.
#pragma once

#include "platform/sdl/keys.h"

#include <string_view>

namespace qm::platform {

class Window;

// The key a name such as "Return", "A" or "F2" stands for; Unknown for an
// unknown or empty name.
Keycode keyFromName(std::string_view name);

// Needs the video part running; the state follows the events pumped so far.
Keymod modState();
bool scancodeHeld(Scancode code);

// The held keys as a reader polls them each step: which keys are down and
// which modifiers are held. `sdlKeys()` answers from SDL; tests give their own.
class HeldKeys {
public:
    virtual ~HeldKeys() = default;
    virtual bool held(Scancode code) const = 0;
    virtual Keymod modifiers() const = 0;
};

// SDL's keyboard state (scancodeHeld and modState); lives for the whole run.
const HeldKeys& sdlKeys();

void startTextInput(Window& window);
void stopTextInput(Window& window);
bool textInputActive(const Window& window);

// Whether a Shift key is held now, asked before or without any window: SDL's
// keyboard state when the video part runs, else the X server's key map when
// there is one. False where neither can tell.
bool shiftHeld();

} // namespace qm::platform
