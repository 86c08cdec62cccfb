// The launcher loop's events: the pointer and its button, the wheel, the
// keys that close, play and change tabs, and the window's close request.
#pragma once

#include "launcher/launcher.h"
#include "platform/sdl/events.h"

namespace qm::launcher {

// Applies one event; the wheel's vertical amounts add up in `wheel`.
// Answers whether the window size must be read again.
bool applyEvent(Launcher& launcher, const platform::Event& event, float& wheel);

// A folder picked in the dialog reaches the settings and the test is run
// again; a cancel (empty) changes nothing.
void takeFolder(Launcher& launcher, std::string_view folder);

} // namespace qm::launcher
