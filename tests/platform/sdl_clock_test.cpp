/*
 * Checks the order of clock readings taken one after another and the shortest time a precise delay
 * may take.
 */
#include "platform/sdl/clock.h"

#include <gtest/gtest.h>


namespace qm::platform {
namespace {

TEST(SdlClock, MillisecondsAndNanosecondsShareTheirStart)
{
    const uint64_t before = ticksNs();
    const uint64_t ms = ticksMs();
    const uint64_t after = ticksNs();
    // Division rounds down, so 1,999,999 ns counts as 1 ms, just as on a millisecond clock with
    // the same start.
    EXPECT_LE(before / 1'000'000, ms);
    EXPECT_LE(ms, after / 1'000'000);
    EXPECT_GT(performanceFrequency(), 0u);
    const uint64_t first = performanceCounter();
    const uint64_t second = performanceCounter();
    EXPECT_LE(first, second);
}

TEST(SdlClock, PreciseDelayNeverWakesEarly)
{
    for (const uint64_t wait : {0ull, 300'000ull, 2'500'000ull}) {
        const uint64_t start = ticksNs();
        delayPreciseNs(wait);
        EXPECT_GE(ticksNs() - start, wait);
    }
}

} // namespace
} // namespace qm::platform
