// Where the HUD bar lies in the 640 × 480 frame and how many of its rows count.
#pragma once

#include <cstddef>

namespace qm::ui::hud {

// Only the first 32 rows answer.
inline constexpr size_t kMaxButtonRows = 32;
// The bar's top in the frame; a row's vertical values are measured from it.
inline constexpr float kBarTop = 412.0f;
inline constexpr float kBarHeight = 68.0f;

} // namespace qm::ui::hud
