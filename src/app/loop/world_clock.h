// The fixed world clock and the frame pacing: whole 33 ms steps while more
// than 32 ms are due, each running the play state's ticks; the pass's frame
// rate from focus and settings; and the wait that fills out the period.
#pragma once

#include "level/play/level_session.h"

#include <cstdint>

namespace qm::app {

inline constexpr uint64_t kStepMs = 33;
inline constexpr uint64_t kReplayStepMs = 33;
inline constexpr uint32_t kHiddenRate = 30;

// The clock a pass runs the world by: the replay clock, raised by 33 per pass,
// while an input script plays (so a replay gives the same frames anywhere),
// else the millisecond clock.
uint64_t passClock(bool scriptActive, uint64_t& replayClock, uint64_t nowMs);

struct ClockSteps {
    uint32_t steps = 0;
    uint32_t ticks = 0;
    Error failure = Error::None; // the failed tick; the game is stopped
};

// Runs the steps due at `clock`. A base of 0, a user pause or a stopped game
// only sets the base. A failed tick writes "world tick failed, game stopped: "
// once, stops the game and ends the stepping.
ClockSteps advanceWorldClock(level::PlayClock& clock, uint64_t now, level::LevelSession& level);

// Later steps start from now instead of catching up.
inline void resetClockBase(level::PlayClock& clock) { clock.lastTick = 0; }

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
