// The code keypad of a safe: a released click types a digit, deletes the
// last one or clears them all, and the eighth digit enters the code.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "ui/state/keypad_state.h"

#include <optional>

namespace qm {
struct World;
}

namespace qm::ui::play {

// Keys 0 to 8 type "1" to "9", key 10 "0", key 9 deletes the last digit and
// key 11 clears them. A key counts only when the release is on the key that
// was pressed; the press is forgotten either way. The eighth digit closes
// the keypad, calls the safe's "CheckCode" with the code and raises
// Area.OnCode(code) on it; a safe holding things whose action opens it at
// once is then opened for the selected hero after 8 ticks.
// Gives whether the click was taken. Errors: those of the two calls.
Result<bool> keypadClick(KeypadState& keypad, World& world, platform::FPoint point);

// The code the typed digits spell, 0 when it is no 32-bit number.
int32_t keypadCode(const KeypadState& keypad);

} // namespace qm::ui::play
