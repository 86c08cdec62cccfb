#include "app/loop/world_clock.h"

#include "platform/log.h"

#include <string>

namespace qm::app {

uint64_t passClock(bool scriptActive, uint64_t& replayClock, uint64_t nowMs)
{
    if (!scriptActive) return nowMs;
    replayClock += kReplayStepMs;
    return replayClock;
}

ClockSteps advanceWorldClock(level::PlayClock& clock, uint64_t now, level::LevelSession& level)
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
                log::error(std::string("world tick failed, game stopped: ") + std::string(errorName(status.error())));
                clock.stopped = true;
                result.failure = status.error();
                return result;
            }
            ++result.ticks;
        }
        clock.lastTick += kStepMs;
        ++result.steps;
    }
    return result;
}

uint32_t pacingRate(const PacingInputs& inputs)
{
    if (inputs.unpaced) return 0;
    if (inputs.hidden) return kHiddenRate;
    if (inputs.unfocused && inputs.fpsBackground != 0) return inputs.fpsBackground;
    return inputs.fpsLimit;
}

uint64_t limiterDelayNs(uint32_t rate, uint64_t spentNs)
{
    if (rate == 0) return 0;
    const uint64_t budget = 1'000'000'000ull / rate;
    return spentNs < budget ? budget - spentNs : 0;
}

} // namespace qm::app
