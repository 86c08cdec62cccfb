/*
 * Turns elapsed time into whole steps of level ticks, keeping the time already used up in the
 * clock's lastTick.
 */
#include "level/flow/world_steps.h"

#include "platform/log.h"
#include "platform/text.h"

namespace qm::level {

ClockSteps advanceWorldClock(PlayClock& clock, uint64_t now, LevelSession& level)
{
    ClockSteps result;
    clock.frameTime = now;
    if (clock.lastTick == 0 || clock.userPause || clock.stopped) {
        clock.lastTick = now;
        return result;
    }
    // Compared without wrapping: a clock behind the base is simply not due.
    while (now > clock.lastTick && now - clock.lastTick > kStepMs - 1) {
        for (uint32_t i = 0; i < clock.ticksPerStep; ++i) {
            const Status status = level.tick();
            if (!status) {
                log::error(text::cat("world tick failed, game stopped: ", errorName(status.error())));
                clock.stopped = true;
                result.failure = status.error();
                return result;
            }
            ++result.ticks;
        }
        // Moves on by one step, not to `now`, so the rest is carried over: from 1000 to 1070 two
        // steps run, the base becomes 1066 and 4 ms remain.
        clock.lastTick += kStepMs;
        ++result.steps;
    }
    return result;
}

} // namespace qm::level
