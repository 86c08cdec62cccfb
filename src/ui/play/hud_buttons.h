// The code keypad's key under a frame point, beside the HUD bar's buttons.
#pragma once

#include "platform/sdl/draw_types.h"
#include "ui/hud/button_rules.h"

#include <cstdint>
#include <optional>

namespace qm::rules {
class RulesState;
}

namespace qm::ui::hud {

// The keypad key 0 to 11 under a frame point (3 columns, 4 rows).
std::optional<uint8_t> safeKeyRect(rules::RulesState& rules, platform::FPoint framePoint);

} // namespace qm::ui::hud
