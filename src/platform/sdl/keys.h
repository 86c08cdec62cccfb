// Key codes, physical scan codes and modifier bits, with the values SDL
// gives them, so that they pass through the layer unchanged.
#pragma once

#include <cstdint>

namespace qm::platform {

// A key by what it types: printable keys are their lower-case ASCII code,
// the others a scan code with bit 30 set.
using Keycode = uint32_t;
// A key by its place on the keyboard (USB usage numbers).
using Scancode = uint16_t;
// Bits of the held modifier keys.
using Keymod = uint16_t;

namespace scancode {
constexpr Scancode F1 = 58;
constexpr Scancode F2 = 59;
constexpr Scancode F10 = 67;
constexpr Scancode F11 = 68;
constexpr Scancode F12 = 69;
constexpr Scancode Home = 74;
constexpr Scancode PageUp = 75;
constexpr Scancode End = 77;
constexpr Scancode PageDown = 78;
constexpr Scancode Right = 79;
constexpr Scancode Left = 80;
constexpr Scancode Down = 81;
constexpr Scancode Up = 82;
constexpr Scancode KeypadEnter = 88;
constexpr Scancode LeftShift = 225;
constexpr Scancode RightShift = 229;
} // namespace scancode

namespace key {
constexpr Keycode fromScancode(Scancode code) { return static_cast<Keycode>(code) | (1u << 30); }
constexpr Keycode Unknown = 0;
constexpr Keycode Backspace = 8;
constexpr Keycode Tab = 9;
constexpr Keycode Return = 13;
constexpr Keycode Escape = 27;
constexpr Keycode Space = ' ';
constexpr Keycode Minus = '-';
constexpr Keycode Equals = '=';
constexpr Keycode LeftBracket = '[';
constexpr Keycode RightBracket = ']';
constexpr Keycode Backquote = '`';
constexpr Keycode letter(char lowerCase) { return static_cast<Keycode>(lowerCase); }
constexpr Keycode digit(int value) { return static_cast<Keycode>('0' + value); }
constexpr Keycode F1 = fromScancode(scancode::F1);
constexpr Keycode F2 = fromScancode(scancode::F2);
constexpr Keycode F10 = fromScancode(scancode::F10);
constexpr Keycode F11 = fromScancode(scancode::F11);
constexpr Keycode F12 = fromScancode(scancode::F12);
constexpr Keycode Home = fromScancode(scancode::Home);
constexpr Keycode PageUp = fromScancode(scancode::PageUp);
constexpr Keycode End = fromScancode(scancode::End);
constexpr Keycode PageDown = fromScancode(scancode::PageDown);
constexpr Keycode Right = fromScancode(scancode::Right);
constexpr Keycode Left = fromScancode(scancode::Left);
constexpr Keycode Down = fromScancode(scancode::Down);
constexpr Keycode Up = fromScancode(scancode::Up);
constexpr Keycode KeypadEnter = fromScancode(scancode::KeypadEnter);
} // namespace key

namespace keymod {
constexpr Keymod LeftShift = 0x0001;
constexpr Keymod RightShift = 0x0002;
constexpr Keymod LeftCtrl = 0x0040;
constexpr Keymod RightCtrl = 0x0080;
constexpr Keymod LeftAlt = 0x0100;
constexpr Keymod RightAlt = 0x0200;
constexpr Keymod LeftGui = 0x0400;
constexpr Keymod RightGui = 0x0800;
constexpr Keymod Shift = LeftShift | RightShift;
constexpr Keymod Ctrl = LeftCtrl | RightCtrl;
constexpr Keymod Alt = LeftAlt | RightAlt;
constexpr Keymod Gui = LeftGui | RightGui;
} // namespace keymod

} // namespace qm::platform
