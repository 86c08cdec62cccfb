/*
 * Turns phase and tick counts into banner starts and title brightness. trackPhase compares each
 * phase with the one kept in the caller's BannerState, so a phase that comes and goes between two
 * calls is missed. clearBanner forgets it, so the first phase of the next battle starts no banner.
 */
#include "ui/hud/banner_phases.h"

#include <algorithm>

namespace qm::ui::hud {
namespace {

constexpr BannerStart kEnemyBanner{518, "Enemy Turn", 12};
constexpr BannerStart kPlayerBanner{517, "Player Turn", 11};

} // namespace

std::optional<BannerStart> trackPhase(BannerState& state, uint8_t phase, uint64_t tick)
{
    const uint8_t current = phase & 0x07;
    if (state.lastPhase == current) return std::nullopt;
    const std::optional<uint8_t> before = state.lastPhase;
    state.lastPhase = current;
    state.lastTick = tick;
    if (!before) return std::nullopt;
    if (*before == kHeroesTurn && current == kEnemiesTurn) return kEnemyBanner;
    if (*before == kEnemiesTurn && current == kHeroesTurn) return kPlayerBanner;
    return std::nullopt;
}

void clearBanner(BannerState& state)
{
    state.lastPhase.reset();
    state.active = false;
    state.banner = TextEffect{};
}

float fadeInBrightness(uint64_t ticks)
{
    return std::min(static_cast<float>(ticks) / static_cast<float>(kTitleFadeTicks), 1.0f);
}

std::optional<float> victoryBrightness(uint64_t ticksSinceOutcome)
{
    // The subtraction below is unsigned and would wrap without this return. Tick 91 gives 1 / 30,
    // tick 120 full brightness.
    if (ticksSinceOutcome <= kVictoryWait) return std::nullopt;
    return fadeInBrightness(ticksSinceOutcome - kVictoryWait);
}

} // namespace qm::ui::hud
