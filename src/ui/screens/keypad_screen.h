// The code keypad of a safe drawn over the level: the keypad picture, the
// key held down while the pointer stays on it, and the typed digits ending
// at the display's right edge.
#pragma once

#include "loaders/graphics/font_metrics.h"
#include "loaders/textures/texture_set.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/state/keypad_state.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qm::ui {

inline constexpr platform::FPoint kKeypadOrigin{210.0f, 100.0f};

// Where each key's pressed picture goes, from the keypad's origin.
inline constexpr std::array<platform::FPoint, 12> kKeypadKeyOffsets = {{
    {46, 23}, {87, 24}, {126, 24}, {46, 67}, {87, 66}, {127, 67},
    {45, 107}, {87, 108}, {125, 106}, {46, 143}, {85, 146}, {127, 143},
}};

// What the keypad draws with: the safe's set (frame 0 the keypad, frame
// k + 1 key k pressed, frame 2 also the digit strip) and the digits' glyphs
// on the strip, by character.
struct KeypadLook {
    TextureSet* set = nullptr;
    const GlyphMetrics* digits = nullptr;
};

// The pen x of the first typed digit: the digits end at x 410.
float keypadDigitsLeft(const KeypadState& keypad, const GlyphMetrics& digits);

// Drawn in the frame viewport over whatever is there; `keyUnderPointer` is
// the key the pointer is on. Errors: Sdl, logged.
Status drawKeypad(platform::Renderer& renderer, const KeypadLook& look, const KeypadState& keypad,
                  std::optional<uint8_t> keyUnderPointer);

} // namespace qm::ui
