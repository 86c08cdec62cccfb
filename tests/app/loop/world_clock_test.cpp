/*
 * Feeds made-up times to the functions that pace the game and compares the results with
 * hand-worked numbers, so nothing here sleeps or reads a real clock. World time passes in steps of
 * 33 ms: advanceWorldClock counts the whole steps since lastTick, ticks the level for them and
 * moves lastTick on by just the time used. Most clock cases keep their state in a FakeLevel, whose
 * counters show how many ticks really ran. The pacing cases are plain arithmetic on a frame rate
 * and the nanoseconds already spent.
 */
#include "app/loop/world_clock.h"

#include "app/loop_fakes.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace qm::app {
namespace {

using loop_testing::FakeLevel;

TEST(WorldClock, HundredMillisecondsRunThreeStepsAndCarryOne)
{
    FakeLevel level;
    level.clock.lastTick = 1000;
    const ClockSteps steps = advanceWorldClock(level.clock, 1100, level);
    EXPECT_EQ(steps.steps, 3u);
    EXPECT_EQ(level.ticks, 3u);
    EXPECT_EQ(level.clock.lastTick, 1099u);
    EXPECT_EQ(level.clock.frameTime, 1100u);
    // The carried millisecond plus 32 more is not yet a step; plus 33 is.
    EXPECT_EQ(advanceWorldClock(level.clock, 1131, level).steps, 0u);
    EXPECT_EQ(advanceWorldClock(level.clock, 1132, level).steps, 1u);
}

TEST(WorldClock, TicksPerStep)
{
    for (uint32_t perStep : {0u, 1u, 2u, 5u}) {
        FakeLevel level;
        level.clock.lastTick = 500;
        level.clock.ticksPerStep = perStep;
        // 66 ms is exactly two steps. The reported step count does not depend on ticksPerStep:
        // with 0, two steps still pass but the level is never ticked.
        const ClockSteps steps = advanceWorldClock(level.clock, 566, level);
        EXPECT_EQ(steps.steps, 2u) << perStep;
        EXPECT_EQ(level.tickCalls, static_cast<int>(2 * perStep)) << perStep;
    }
}

TEST(WorldClock, BaseIsOnlySetWhenUnsetPausedOrStopped)
{
    struct Case {
        uint64_t base;
        bool userPause;
        bool stopped;
    };
    // A base of 0 means unset, so the first call adopts the current time instead of running 5000
    // ms of catch-up. Pause and stop move the base along too, so the time spent in them is not
    // owed later.
    for (const Case& c : {Case{0, false, false}, Case{100, true, false}, Case{100, false, true}}) {
        FakeLevel level;
        level.clock.lastTick = c.base;
        level.clock.userPause = c.userPause;
        level.clock.stopped = c.stopped;
        EXPECT_EQ(advanceWorldClock(level.clock, 5000, level).steps, 0u);
        EXPECT_EQ(level.clock.lastTick, 5000u);
        EXPECT_EQ(level.tickCalls, 0);
    }
}

TEST(WorldClock, ClockBehindTheBaseRunsNothing)
{
    FakeLevel level;
    level.clock.lastTick = 5000;
    // The times are unsigned, so a plain 4000 - 5000 would wrap to a huge number of steps.
    EXPECT_EQ(advanceWorldClock(level.clock, 4000, level).steps, 0u);
    EXPECT_EQ(level.clock.lastTick, 5000u);
}

TEST(WorldClock, FailingTickLogsOnceAndStopsTheGame)
{
    log::Capture capture;
    FakeLevel level;
    level.clock.lastTick = 1000;
    level.clock.ticksPerStep = 2;
    // 200 ms owes six steps of two ticks. The third call is the first tick of the second step, and
    // the other nine must not run.
    level.failTickAt = 3;
    const ClockSteps steps = advanceWorldClock(level.clock, 1200, level);
    EXPECT_EQ(steps.failure, Error::ScriptFault);
    EXPECT_TRUE(level.clock.stopped);
    EXPECT_EQ(level.tickCalls, 3);
    // Later passes run nothing: the stopped game only follows the clock.
    EXPECT_EQ(advanceWorldClock(level.clock, 1500, level).steps, 0u);
    EXPECT_EQ(advanceWorldClock(level.clock, 1800, level).steps, 0u);
    EXPECT_EQ(level.tickCalls, 3);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "error: world tick failed, game stopped: ScriptFault");
}

TEST(WorldClock, ReplayClockAdvancesThirtyThreePerPass)
{
    uint64_t replay = 1;
    EXPECT_EQ(passClock(true, replay, 99999), 34u);
    // The replay clock adds 33 to its own count: 1, 34, 67. A normal pass returns the real time
    // and leaves that count alone.
    EXPECT_EQ(passClock(true, replay, 99999), 67u);
    EXPECT_EQ(passClock(false, replay, 99999), 99999u);
    EXPECT_EQ(replay, 67u);
}

TEST(Pacing, RateRules)
{
    struct Case {
        PacingInputs inputs;
        uint32_t rate;
    };
    const Case cases[] = {
        {{true, true, true, 60, 15}, 0},    // unpaced wins over everything
        {{false, true, true, 60, 15}, 30},  // hidden
        {{false, false, true, 60, 15}, 15}, // background rate
        {{false, false, true, 60, 0}, 60},  // no background rate: the limit
        {{false, false, false, 144, 15}, 144},
        {{false, false, false, 0, 15}, 0}, // no limit
    };
    for (const Case& c : cases) EXPECT_EQ(pacingRate(c.inputs), c.rate);
}

TEST(Pacing, LimiterWaitsOutTheBudget)
{
    EXPECT_EQ(limiterDelayNs(0, 0), 0u);
    // 1'000'000'000 / 60 is rounded down. Time already spent is taken off, and a pass over its
    // budget waits 0 instead of wrapping.
    EXPECT_EQ(limiterDelayNs(60, 0), 16'666'666u);
    EXPECT_EQ(limiterDelayNs(60, 6'666'666), 10'000'000u);
    EXPECT_EQ(limiterDelayNs(60, 16'666'666), 0u);
    EXPECT_EQ(limiterDelayNs(60, 40'000'000), 0u);
    EXPECT_EQ(limiterDelayNs(120, 0), 8'333'333u);
}

} // namespace
} // namespace qm::app
