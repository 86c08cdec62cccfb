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
constexpr Scancode kF1 = 58;
constexpr Scancode kF2 = 59;
constexpr Scancode kF10 = 67;
constexpr Scancode kF11 = 68;
constexpr Scancode kF12 = 69;
constexpr Scancode kHome = 74;
constexpr Scancode kPageUp = 75;
constexpr Scancode kEnd = 77;
constexpr Scancode kPageDown = 78;
constexpr Scancode kRight = 79;
constexpr Scancode kLeft = 80;
constexpr Scancode kDown = 81;
constexpr Scancode kUp = 82;
constexpr Scancode kKeypadEnter = 88;
constexpr Scancode kLeftShift = 225;
constexpr Scancode kRightShift = 229;
} // namespace scancode

namespace key {
constexpr Keycode fromScancode(Scancode code) { return static_cast<Keycode>(code) | (1u << 30); }
constexpr Keycode kUnknown = 0;
constexpr Keycode kBackspace = 8;
constexpr Keycode kTab = 9;
constexpr Keycode kReturn = 13;
constexpr Keycode kEscape = 27;
constexpr Keycode kSpace = ' ';
constexpr Keycode kMinus = '-';
constexpr Keycode kEquals = '=';
constexpr Keycode kLeftBracket = '[';
constexpr Keycode kRightBracket = ']';
constexpr Keycode kBackquote = '`';
constexpr Keycode letter(char lowerCase) { return static_cast<Keycode>(lowerCase); }
constexpr Keycode digit(int value) { return static_cast<Keycode>('0' + value); }
constexpr Keycode kF1 = fromScancode(scancode::kF1);
constexpr Keycode kF2 = fromScancode(scancode::kF2);
constexpr Keycode kF10 = fromScancode(scancode::kF10);
constexpr Keycode kF11 = fromScancode(scancode::kF11);
constexpr Keycode kF12 = fromScancode(scancode::kF12);
constexpr Keycode kHome = fromScancode(scancode::kHome);
constexpr Keycode kPageUp = fromScancode(scancode::kPageUp);
constexpr Keycode kEnd = fromScancode(scancode::kEnd);
constexpr Keycode kPageDown = fromScancode(scancode::kPageDown);
constexpr Keycode kRight = fromScancode(scancode::kRight);
constexpr Keycode kLeft = fromScancode(scancode::kLeft);
constexpr Keycode kDown = fromScancode(scancode::kDown);
constexpr Keycode kUp = fromScancode(scancode::kUp);
constexpr Keycode kKeypadEnter = fromScancode(scancode::kKeypadEnter);
} // namespace key

namespace keymod {
constexpr Keymod kLeftShift = 0x0001;
constexpr Keymod kRightShift = 0x0002;
constexpr Keymod kLeftCtrl = 0x0040;
constexpr Keymod kRightCtrl = 0x0080;
constexpr Keymod kLeftAlt = 0x0100;
constexpr Keymod kRightAlt = 0x0200;
constexpr Keymod kLeftGui = 0x0400;
constexpr Keymod kRightGui = 0x0800;
constexpr Keymod kShift = kLeftShift | kRightShift;
constexpr Keymod kCtrl = kLeftCtrl | kRightCtrl;
constexpr Keymod kAlt = kLeftAlt | kRightAlt;
constexpr Keymod kGui = kLeftGui | kRightGui;
} // namespace keymod

} // namespace qm::platform
