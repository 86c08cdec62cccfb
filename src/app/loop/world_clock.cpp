/*
 * Picks the time a pass runs by and works out how long the frame limiter should wait.
 */
#include "app/loop/world_clock.h"

namespace qm::app {

uint64_t passClock(bool scriptActive, uint64_t& replayClock, uint64_t nowMs)
{
    if (!scriptActive) return nowMs;
    replayClock += kReplayStepMs;
    return replayClock;
}

uint32_t pacingRate(const PacingInputs& inputs)
{
    if (inputs.unpaced) return 0;
    if (inputs.hidden) return kHiddenRate;
    // A background rate of 0 falls through to the normal limit.
    if (inputs.unfocused && inputs.fpsBackground != 0) return inputs.fpsBackground;
    return inputs.fpsLimit;
}

uint64_t limiterDelayNs(uint32_t rate, uint64_t spentNs)
{
    if (rate == 0) return 0;
    // At 60 the budget is 16,666,666 ns; after 10,000,000 spent, 6,666,666 remain.
    const uint64_t budget = 1'000'000'000ull / rate;
    return spentNs < budget ? budget - spentNs : 0;
}

} // namespace qm::app
