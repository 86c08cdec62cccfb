// The pulsing arrows over the level's areas that a party member stands
// near: the hint the player gets of something to use there.
#pragma once

#include "level/play/play_state.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

#include <cstdint>

namespace qm::view {

// A party member closer than this to an area's centre shows its arrow.
inline constexpr float kHintReach = 250.0f;

struct HintPulse {
    int32_t size = 0;          // the arrow's side in pixels
    float modulation = 1.0f;   // on all three colour channels
};

// The arrow's pulse at the play state's clock (milliseconds).
HintPulse hintPulse(uint64_t clockMs);

// Whether the arrows show this frame: not in a battle, a cutscene, a
// panorama or a running scriptlet, nor while the view is paused.
bool hintArrowsShown(const level::PlayState& state);

// Loads the arrow on the first call (once, a failure too) and draws one per
// area that shows it. The arrow's colour is white again afterwards, also
// after a failure. Errors: Sdl (logged). Throws std::bad_alloc.
Status drawHintArrows(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll);

} // namespace qm::view
