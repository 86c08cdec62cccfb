// The level part of one frame (`view::drawLevel`), drawn with the 2D
// renderer in frame coordinates (a level picture point minus the scroll):
// the background, the object sprites, the battle grid and marks, the rings,
// the level layers, the effects, the hint arrows, the action list, the debug
// pictures and the floating combat texts, each later step over the earlier.
#pragma once

#include "level/play/play_state.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"

namespace qm::view {

// Errors: Sdl after a failed SDL call (logged), OutOfMemory, a failing step's.
Status drawLevel(level::PlayState& state, platform::Renderer& renderer, platform::FPoint scroll,
                 platform::FPoint pointer);

} // namespace qm::view
