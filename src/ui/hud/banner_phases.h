// When the battle banners show: the turn banner that starts when the phase
// changes between the heroes' and the enemies' turns, and how bright the
// outcome titles are as they fade in from black.
#pragma once

#include "ui/state/ui_resources.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::ui::hud {

inline constexpr uint8_t kHeroesTurn = 1;
inline constexpr uint8_t kEnemiesTurn = 2;

// A turn banner to start: its text id, the text without one, its effect kind.
struct BannerStart {
    uint32_t textId = 0;
    std::string_view fallback;
    uint32_t kind = 0;
};

// Records the phase (its low three bits) and the tick when it differs from
// the last one seen; a change straight from the heroes' turn to the enemies'
// gives the enemy banner and back the player banner. The first phase seen
// and every other change start nothing.
std::optional<BannerStart> trackPhase(BannerState& state, uint8_t phase, uint64_t tick);

// Outside a battle: no phase seen, no banner.
void clearBanner(BannerState& state);

// Ticks a title takes to fade in, and the wait after a victory before its title.
inline constexpr uint64_t kTitleFadeTicks = 30;
inline constexpr uint64_t kVictoryWait = 90;

// min(ticks / 30, 1).
float fadeInBrightness(uint64_t ticks);
// None until more than 90 ticks have passed, then min((ticks − 90) / 30, 1).
std::optional<float> victoryBrightness(uint64_t ticksSinceOutcome);

} // namespace qm::ui::hud
