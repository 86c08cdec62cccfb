// The motion of a floating text: how many ticks each state lasts, the start
// delay, and speeds from the tunables, bad ones taking their defaults.
#include "battle/rules/text_motion.h"

#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qm {
namespace {

// The ticks spent in each state until the text ends (at most `limit` steps).
std::vector<int> ticksPerState(const battle::TextSpeeds& speeds, TextEffect text, int limit = 10000)
{
    std::vector<int> ticks(4, 0);
    for (int step = 0; step < limit; ++step) {
        const auto state = static_cast<size_t>(text.state);
        // A tick counts under the state the text is in before the step, so the step that ends the
        // text is counted too and the counts add up to the number of stepText calls.
        ++ticks[state];
        if (!battle::stepText(speeds, text)) return ticks;
    }
    // The fifth entry makes the result differ from a four-entry expectation, so a text that never
    // ends fails the comparison whatever its other counts are.
    ticks.push_back(-1);  // never ended
    return ticks;
}

TEST(TextMotion, DefaultsGrowTintHoldAndFade)
{
    TextEffect text;
    // `text` goes in by value and stays fresh for the loop below. The counts add up to 7 + 10 + 30
    // + 20 = 67 steps, so 66 steps leave it one short of its end.
    EXPECT_EQ(ticksPerState(battle::TextSpeeds{}, text), (std::vector<int>{7, 10, 30, 20}));

    // The rise counts the holding and fading ticks; the phase ends where it fell below 0.
    for (int i = 0; i < 66; ++i) ASSERT_TRUE(battle::stepText({}, text)) << i;
    EXPECT_EQ(text.state, TextState::Fade);
    // 30 holding ticks and 19 of the 20 fading ticks have raised the text by 49; the last step
    // makes it 50.
    EXPECT_EQ(text.rise, 49.0f);
    EXPECT_EQ(text.holdTicks, 30);
    EXPECT_FALSE(battle::stepText({}, text));
    EXPECT_EQ(text.rise, 50.0f);
    EXPECT_LE(text.phase, 0.0f);
}

TEST(TextMotion, DelayLeavesTheTextUnchanged)
{
    TextEffect text;
    text.delay = 5;
    text.x = 3.0f;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(battle::stepText({}, text));
        EXPECT_EQ(text.phase, 0.0f) << i;
        EXPECT_EQ(text.state, TextState::Appear) << i;
        EXPECT_EQ(text.rise, 0.0f) << i;
    }
    // Five steps used up the delay without moving the phase; the sixth is the first to add the
    // default step of 0.15.
    EXPECT_EQ(text.delay, 0);
    ASSERT_TRUE(battle::stepText({}, text));
    EXPECT_EQ(text.phase, 0.15f);
}

TEST(TextMotion, SpeedsFromTheTunables)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, tunables::Value>> set;
        std::vector<int> ticks;
    };
    // A row sets at most one tunable, so at most one of the four counts may leave its default. A
    // float hold of 3.9 becomes 3 ticks, while 0 and -4 still give 1, because the tick that finds
    // the hold over is counted as well.
    const std::vector<Case> cases = {
        {"none set", {}, {7, 10, 30, 20}},
        {"an int step converts", {{"teff_m1_step", tunables::Value::ofInt(1)}}, {1, 10, 30, 20}},
        {"faster fade", {{"teff_m3_step", tunables::Value::ofFloat(0.5f)}}, {7, 10, 30, 2}},
        {"a colour takes the default", {{"teff_m2_step", tunables::Value::ofColour(1, 2, 3)}}, {7, 10, 30, 20}},
        {"a step of 0 takes the default", {{"teff_m3_step", tunables::Value::ofFloat(0.0f)}}, {7, 10, 30, 20}},
        {"a negative step takes the default", {{"teff_m1_step", tunables::Value::ofFloat(-1.0f)}}, {7, 10, 30, 20}},
        {"a NaN step takes the default", {{"teff_m2_step", tunables::Value::ofFloat(nan)}}, {7, 10, 30, 20}},
        {"hold of 0 ends after one tick", {{"teff_m2_timelen", tunables::Value::ofInt(0)}}, {7, 10, 1, 20}},
        {"a negative hold counts as 0", {{"teff_m2_timelen", tunables::Value::ofInt(-4)}}, {7, 10, 1, 20}},
        {"a float hold is truncated", {{"teff_m2_timelen", tunables::Value::ofFloat(3.9f)}}, {7, 10, 3, 20}},
    };
    for (const Case& c : cases) {
        tunables::TunableTable table;
        for (const auto& [name, value] : c.set) ASSERT_TRUE(table.put(name, value).ok()) << c.what;
        EXPECT_EQ(ticksPerState(battle::textSpeeds(table), TextEffect{}), c.ticks) << c.what;
    }
}

TEST(TextMotion, TheTickServiceAnswersFinished)
{
    tunables::TunableTable table;
    ASSERT_TRUE(table.put("teff_m1_step", tunables::Value::ofFloat(1.0f)).ok());
    ASSERT_TRUE(table.put("teff_m2_step", tunables::Value::ofFloat(2.0f)).ok());
    ASSERT_TRUE(table.put("teff_m2_timelen", tunables::Value::ofInt(1)).ok());
    ASSERT_TRUE(table.put("teff_m3_step", tunables::Value::ofFloat(1.0f)).ok());
    // With steps of 1, 2 and 1 and a hold of 1, each state lasts one tick, so the fourth step
    // finishes the text. The answer is the reverse of stepText's: true means finished here, still
    // running there.
    battle::TextSteps steps(table);
    TextEffect text;
    std::vector<bool> finished;
    for (int i = 0; i < 4; ++i) finished.push_back(steps.step(text));
    EXPECT_EQ(finished, (std::vector<bool>{false, false, false, true}));
}

} // namespace
} // namespace qm
