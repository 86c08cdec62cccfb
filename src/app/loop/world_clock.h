// The pass's clock and the frame pacing: the pass's frame rate from focus
// and settings, and the wait that fills out the period.
#pragma once

#include "level/flow/world_steps.h"

#include <cstdint>

namespace qm::app {

using level::kStepMs;
inline constexpr uint64_t kReplayStepMs = 33;
inline constexpr uint32_t kHiddenRate = 30;

// The clock a pass runs the world by: the replay clock, raised by 33 per pass,
// while an input script plays (so a replay gives the same frames anywhere),
// else the millisecond clock.
uint64_t passClock(bool scriptActive, uint64_t& replayClock, uint64_t nowMs);

// The world clock's steps belong to the level's turn.
using level::advanceWorldClock;
using level::ClockSteps;
using level::resetClockBase;

struct PacingInputs {
    bool unpaced = false;   // input replay or capture: never waits
    bool hidden = false;
    bool unfocused = false;
    uint32_t fpsLimit = 60;
    uint32_t fpsBackground = 15;
};

// Frames per second of this pass; 0 means no wait.
uint32_t pacingRate(const PacingInputs& inputs);

// What is left of the frame period at the rate after `spentNs`; 0 when none.
uint64_t limiterDelayNs(uint32_t rate, uint64_t spentNs);

} // namespace qm::app
