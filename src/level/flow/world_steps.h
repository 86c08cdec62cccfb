// The fixed world clock of the level in play: whole 33 ms steps while more
// than 32 ms are due, each running the play state's ticks.
#pragma once

#include "level/play/level_session.h"
#include "level/play/play_clock.h"

#include <cstdint>

namespace qm::level {

inline constexpr uint64_t kStepMs = 33;

struct ClockSteps {
    uint32_t steps = 0;
    uint32_t ticks = 0;
    Error failure = Error::None; // the failed tick; the game is stopped
};

// Runs the steps due at `now`. A base of 0, a user pause or a stopped game
// only sets the base. A failed tick writes "world tick failed, game stopped: "
// once, stops the game and ends the stepping.
ClockSteps advanceWorldClock(PlayClock& clock, uint64_t now, LevelSession& level);

// Later steps start from now instead of catching up.
inline void resetClockBase(PlayClock& clock) { clock.lastTick = 0; }

} // namespace qm::level
