// The menu's per-frame step, run before the menu screen draws: the item
// under a moved pointer becomes the selection, and a 33-millisecond clock
// advances the flash phase, scrolls the slot list while the pointer rests
// on its edge row and repeats a held slider arrow. Also the pointer-driven
// placements the menu screen draws with.
#pragma once

#include "platform/sdl/draw_types.h"
#include "ui/state/interface_records.h"
#include "ui/state/menu.h"
#include "ui/state/view_state.h"

#include <cstdint>

namespace qm::ui {

// What the step keeps between frames. The pointer counts as seen where it
// starts, so the selection follows it only once it moves.
struct MenuMotion {
    platform::FPoint lastPointer = kStartPointer;
    uint64_t lastStepMs = 0; // 0: the clock starts with the next frame
    float flashPhase = 0.0f;
    float hoverTimer = 0.0f;
};

inline constexpr uint64_t kMenuStepMs = 33;
inline constexpr uint64_t kMenuStallMs = 200;

// Runs the step at `nowMs`; `flashSpeed` is the flash phase added per step.
void stepMenu(Menu& menu, MenuState& state, MenuMotion& motion, platform::FPoint pointer, uint64_t nowMs,
              float flashSpeed);

// The highest selection the page allows.
uint8_t lastMenuIndex(const MenuState& state);

// The light's centre: the pointer held inside (637, 477); a coordinate that
// is not a number stands at that edge.
platform::FPoint menuLightCentre(platform::FPoint pointer);

// A parallax shift of a distance: ten 256ths of it, floored, within ±20.
float parallaxShift(float distance);

// The centre of a lens `factor` times the light's distance from the frame
// centre, on the far side of it.
platform::FPoint lensCentre(platform::FPoint light, float factor);

// The visible rows of the page: all, or a window of five on the slot pages.
struct MenuRows {
    size_t first = 0;
    size_t end = 0;
};
MenuRows visibleMenuRows(const MenuState& state, size_t count);

// The model's frame `elapsedMs` after the menu opened: 30 frames a second
// over first..last; an animation whose last frame is below its first shows
// its first frame.
uint32_t menuModelFrame(uint32_t first, uint32_t last, uint64_t elapsedMs);

} // namespace qm::ui
