// The HUD bar's buttons: the rows in force, which lies under a frame point,
// which the current hero may press now.
#pragma once

#include "platform/sdl/draw_types.h"
#include "rules/rows/row_types.h"
#include "ui/hud/bar_layout.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qm {
struct World;
}

namespace qm::rules {
class RulesState;
}

namespace qm::ui::hud {

// The rows in force: the published ones while current, else the built-in.
std::span<const rows::PanelPlaceRow> buttonRows(rules::RulesState& rules);
// The type of the first row whose rectangle holds the frame point, edges included.
std::optional<uint8_t> buttonAt(std::span<const rows::PanelPlaceRow> rows, platform::FPoint framePoint);
// The centre of the first row of the quick list's give button (type 1), or (0, 0).
platform::FPoint buttonCentre(std::span<const rows::PanelPlaceRow> rows);
// Whether a button of the type may be pressed now (by number, as the bar's rows give them).
bool buttonEnabled(World& world, uint8_t type);

} // namespace qm::ui::hud
