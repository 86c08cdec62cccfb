/*
 * Checks the per-object drawing rules as plain functions, with no renderer or world: how a fade
 * becomes an opacity or a ghost, how frost builds and selects a texture slot, and how a highlight
 * pulses. Frost level is carried by the caller, so the frost test feeds each result back in as the
 * next input.
 */
#include "level/layer/object_models.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm::layer {
namespace {

TEST(ObjectModels, FadesGiveOpacityGhostsOrNothing)
{
    // The ramp moves 0.06 per count: mode 3 at counter 5 gives 1 - 0.30 = 0.7, mode 2 at counter 9
    // gives 0.54.
    struct Case {
        uint8_t mode;
        uint32_t counter;
        uint8_t alpha;
        ActorOpacity expected;
    };
    const Case cases[] = {
        {0, 0, 255, {false, 1.0f, false, 0.0f}},
        {0, 0, 0, {true, 0.0f, false, 0.0f}},         // not drawn at all
        {1, 5, 128, {false, 128.0f / 255, false, 0}},  // shocked: the fade alpha
        {3, 10, 0, {false, 1.0f, true, 0.4f}},         // fading out, a = 0.4: a ghost
        {3, 5, 255, {false, 0.7f, false, 0.0f}},
        {2, 11, 0, {false, 0.66f, false, 0.0f}},       // fading in past 0.6: drawn translucent
        {2, 9, 0, {false, 1.0f, true, 0.54f}},
        {2, 100, 0, {false, 1.0f, false, 0.0f}},       // k capped at 1
    };
    for (const Case& c : cases) {
        const ActorOpacity got = actorOpacity(c.mode, c.counter, c.alpha);
        EXPECT_EQ(got.skip, c.expected.skip) << int(c.mode) << "/" << c.counter;
        EXPECT_EQ(got.ghost, c.expected.ghost) << int(c.mode) << "/" << c.counter;
        // Skipped rows compare neither number and ghosts compare just the fade, so the 1.0f alpha
        // in the ghost rows is filler.
        if (!got.skip && !got.ghost) {
            EXPECT_NEAR(got.alpha, c.expected.alpha, 1e-5f) << int(c.mode) << "/" << c.counter;
        }
        if (got.ghost) {
            EXPECT_NEAR(got.fade, c.expected.fade, 1e-5f) << int(c.mode) << "/" << c.counter;
        }
    }
}

TEST(ObjectModels, FrostCreepsTowardItsTargetAndPicksItsTexture)
{
    // Drawn every tick, a frozen fighter reaches 4 after 8 ticks.
    float level = 0.0f;
    for (int tick = 0; tick < 7; ++tick) level = stepFrost(level, 4.0f, 1);
    EXPECT_FLOAT_EQ(level, 3.5f);
    EXPECT_FLOAT_EQ(stepFrost(level, 4.0f, 1), 4.0f);
    // Draws 30 or more ticks apart jump by 15 at most, capped at the target.
    EXPECT_FLOAT_EQ(stepFrost(0.0f, 4.0f, 90), 4.0f);
    // Thawing uses the same half step per tick: 4 - 3 * 0.5 = 2.5. The next call would overshoot
    // and stops at 0.
    EXPECT_FLOAT_EQ(stepFrost(4.0f, 0.0f, 3), 2.5f);
    EXPECT_FLOAT_EQ(stepFrost(2.5f, 0.0f, 1000), 0.0f);

    // Slots count down as frost grows, 4 minus the whole part: 2.5 gives slot 2. Below 1 there is
    // no slot.
    const std::pair<float, std::optional<size_t>> slots[] = {
        {0.0f, std::nullopt}, {0.9f, std::nullopt}, {1.0f, 3}, {2.5f, 2}, {3.0f, 1}, {4.0f, 0}};
    for (const auto& [frost, slot] : slots) EXPECT_EQ(frostSlot(frost), slot) << frost;
}

TEST(ObjectModels, ItemsNearThePartyPulseBetweenTheMinimumAndFull)
{
    const FlashTunables defaults;
    float lowest = 1.0f, highest = 0.0f;
    for (uint64_t tick = 0; tick < 200; ++tick) {
        const float brightness = pulse(defaults, tick);
        lowest = std::min(lowest, brightness);
        highest = std::max(highest, brightness);
    }
    EXPECT_NEAR(lowest, 0.4f, 1e-3f);
    // The looser tolerance allows for whole ticks that straddle the peak.
    EXPECT_NEAR(highest, 1.0f, 1e-2f);
    EXPECT_FLOAT_EQ(pulse(defaults, 0), 0.4f);
}

} // namespace
} // namespace qm::layer
