// Where the fighter card sits beside the pointer and where its status icons
// go: the card is as wide as the fighter's name, at least 70, and kept left
// of x 638.
#pragma once

#include "platform/sdl/draw_types.h"

#include <cstdint>

namespace qm::ui::hud {

inline constexpr float kCardMinWidth = 70.0f;

// The larger of 70 and the name's width.
float cardWidth(float nameWidth);
// pointer x + 40, moved left so that it ends by 638.
float cardLeft(float pointerX, float width);
// Status icon slot s (1 and up; 0 is the grade icon's) at (X + 17·(s mod 3),
// Y' + 17·(s div 3)) from the icons' top-left corner.
platform::FPoint statusIconAt(platform::FPoint iconsTopLeft, uint32_t slot);

} // namespace qm::ui::hud
