// The bar buttons' shutters: each row with a shutter keeps a frame value
// between its open and its closed frame, sliding toward open while its
// button is enabled and toward closed while it is not.
#pragma once

#include "rules/rows/row_types.h"
#include "ui/state/ui_resources.h"

#include <cstdint>
#include <functional>
#include <span>

namespace qm::ui::hud {

// Frames a shutter moves per world tick, and the most ticks one update counts
// (a long pause moves it at most 30 ticks' worth).
inline constexpr float kShutterSpeed = 0.6f;
inline constexpr uint64_t kMaxShutterTicks = 30;

// Each row's open frame, once; later calls keep the values.
void fillShutters(HudBarState& bar, std::span<const rows::PanelPlaceRow> rows);

// Whether a button of the type may be pressed now.
using ButtonEnabled = std::function<bool(uint8_t type)>;

// Moves every shuttered row (the first 32) by `ticks` (at most 30) worth of
// frames, clamped to at most its closed frame and then at least its open one.
void stepShutters(HudBarState& bar, std::span<const rows::PanelPlaceRow> rows, uint64_t ticks,
                  const ButtonEnabled& enabled);

} // namespace qm::ui::hud
