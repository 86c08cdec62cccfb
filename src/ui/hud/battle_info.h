// The one-line battle information bar of the hud debug layer: the phase, and
// in the heroes' turn or a counterattack the selected fighter's state.
#pragma once

#include "platform/result.h"
#include "platform/sdl/renderer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::ui::hud {

// The selected fighter as the line shows it.
struct InfoFighter {
    std::string_view name;
    std::string_view weapon;  // empty: "-"
    int32_t hp = 0;
    int32_t maxHp = 0;
    int32_t level = 0;
    float move = 0.0f;  // walk range + bonus − spent, at least 0
    bool frozenOrAsleep = false;
    bool acted = false;
    bool burning = false;
    bool gassed = false;
    bool soaked = false;
    bool defending = false;
};

inline constexpr size_t kInfoLineCapacity = 160;

// The line of the phase (0 to 5); a line that would not fit 160 bytes falls
// back to the phase's plain text.
std::string battleInfoLine(uint8_t phase, int32_t turn, const std::optional<InfoFighter>& selected);

// A (0, 0, 0, 170) band over (0, 396, 640, 14) and the line as debug text in
// (255, 230, 160) at (4, 399). Sdl (logged).
Status drawBattleInfoBar(platform::Renderer& renderer, std::string_view line);

} // namespace qm::ui::hud
