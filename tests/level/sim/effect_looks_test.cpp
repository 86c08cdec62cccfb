// The looks the layer and the effect drawing share: the burst particles'
// fade from the two tunables (with their faulty values) and the images a
// trail shows from its head on.
#include "level/sim/effect_looks.h"

#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace qm::level::effects {
namespace {

using tunables::Value;

// Checks the effect looks as plain calculations, mostly from tables of inputs and expected
// results. Tunables become a ParticleFade, which burstLook combines with a particle's rest, age
// and index into frame, alpha and size. Trails are expanded from their ring position into a list
// of images that stops once nothing more would show. The last test covers turning float frame
// values into whole numbers and splitting link lists. The tests share no state, and failure
// messages carry the row's inputs or label.
TEST(EffectLooks, TheParticleTunablesTakeTheirDefaultsAndFloors)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct Case {
        // An empty optional means the tunable is left out of the table, which is a different case
        // from one stored with an unusable value.
        std::optional<Value> rest;
        std::optional<Value> blend;
        int64_t restTime;
        int64_t blendStart;
    };
    // The last two columns are the expected results. Infinities, NaN and colours count as no
    // number and give the defaults of 40 and 10, while small and negative integers are raised to
    // the floors of 1 and 0.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 40, 10},
        {Value::ofInt(1), Value::ofInt(1), 1, 1},
        {Value::ofInt(0), Value::ofInt(-3), 1, 0},            // below 2 counts 1, below 1 counts 0
        {Value::ofFloat(25.9f), Value::ofFloat(4.7f), 25, 4},  // truncated
        {Value::ofFloat(kNaN), Value::ofFloat(kInfinity), 40, 10},
        {Value::ofFloat(-kInfinity), Value::ofFloat(kNaN), 40, 10},
        {Value::ofColour(1, 2, 3), Value::ofColour(4, 5, 6), 40, 10},
    };
    for (const Case& c : cases) {
        tunables::TunableTable table;
        if (c.rest) {
            ASSERT_TRUE(table.put("particle_rest_time", *c.rest).ok());
        }
        if (c.blend) {
            ASSERT_TRUE(table.put("particle_blend_start", *c.blend).ok());
        }
        const ParticleFade fade = particleFade(table);
        EXPECT_EQ(fade.restTime, c.restTime) << c.restTime << "/" << c.blendStart;
        EXPECT_EQ(fade.blendStart, c.blendStart) << c.restTime << "/" << c.blendStart;
    }
}

TEST(EffectLooks, BurstParticlesFlyRestFadeAndShrink)
{
    struct Case {
        ParticleFade fade;
        uint32_t rest, age, index;
        BurstLook look;
    };
    // A rest of 0 means still flying. At rest 60 the fade formula gives (40 - 60) / 30, which is
    // below zero and is held at 0. With both settings at 1 the divisor would be 0, and the
    // expected alpha is 0 rather than the result of a division.
    const Case cases[] = {
        {{40, 10}, 0, 0, 0, {1, 1.0f, 0.7f}},     // flying: frame by index parity, 0.7 of its size
        {{40, 10}, 0, 0, 1, {2, 1.0f, 0.7f}},
        {{40, 10}, 5, 0, 1, {3, 1.0f, 1.0f}},     // lying still: frame 3, whole size
        {{40, 10}, 10, 0, 0, {3, 1.0f, 1.0f}},    // fades only past the blend start
        {{40, 10}, 25, 20, 0, {3, 0.5f, 0.5f}},   // (40 - 25) / 30; age 20 of 40 halves it
        {{40, 10}, 60, 0, 0, {3, 0.0f, 1.0f}},    // past the rest time: clamped
        {{1, 1}, 2, 0, 0, {3, 0.0f, 1.0f}},       // equal settings: nothing left to fade over
        {{1, 0}, 1, 0, 0, {3, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const BurstLook got = burstLook(c.fade, c.rest, c.age, c.index);
        EXPECT_EQ(got.frame, c.look.frame) << c.rest << "/" << c.age << "/" << c.index;
        EXPECT_FLOAT_EQ(got.alpha, c.look.alpha) << c.rest << "/" << c.age << "/" << c.index;
        EXPECT_FLOAT_EQ(got.sizeFactor, c.look.sizeFactor) << c.rest << "/" << c.age << "/" << c.index;
    }
}

TEST(EffectLooks, TrailsRunFromTheirHeadUpwardWhileTheyShow)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint8_t head, count, skip;
        float sizeStep, alphaFactor;
        std::vector<TrailImage> images;
    };
    // The image at step k has alpha equal to the factor to the power k and size 1 - k times the
    // size step. Halving stops after seven of eight images, as the next alpha of 0.0078125 no
    // longer shows. Steps of 0.3 stop after four, as the fifth size would be -0.2. Skipping two
    // leaves the first image at step 2 with 0.5 * 0.5 = 0.25. With a NaN factor only step 0
    // survives, because its alpha does not use the factor.
    const std::vector<Case> cases = {
        {"alpha factor halves", 3, 8, 0, 0.0f, 0.5f,
         {{3, 0, 1.0f, 1.0f}, {4, 1, 1.0f, 0.5f}, {5, 2, 1.0f, 0.25f}, {6, 3, 1.0f, 0.125f}, {7, 4, 1.0f, 0.0625f},
          {8, 5, 1.0f, 0.03125f}, {9, 6, 1.0f, 0.015625f}}},
        {"size steps of 0.3 show four", 0, 32, 0, 0.3f, 1.0f,
         {{0, 0, 1.0f, 1.0f}, {1, 1, 0.7f, 1.0f}, {2, 2, 0.4f, 1.0f}, {3, 3, 0.1f, 1.0f}}},
        {"wraps from 31 to 0", 30, 3, 0, 0.0f, 1.0f, {{30, 0, 1, 1}, {31, 1, 1, 1}, {0, 2, 1, 1}}},
        {"skipped images still age", 0, 4, 2, 0.0f, 0.5f, {{2, 2, 1.0f, 0.25f}, {3, 3, 1.0f, 0.125f}}},
        {"count beyond the ring reads 32", 0, 200, 0, 0.0f, 1.0f, {}},
        {"empty", 5, 0, 0, 0.0f, 1.0f, {}},
        {"a factor not a number ends it", 0, 8, 0, 0.0f, kNaN, {{0, 0, 1.0f, 1.0f}}},
    };
    for (const Case& c : cases) {
        AfterImage trail;
        trail.head = c.head;
        trail.count = c.count;
        trail.skip = c.skip;
        trail.sizeStep = c.sizeStep;
        trail.alphaFactor = c.alphaFactor;
        const TrailImages got = trailImages(trail);
        // Picked out by its label, which has to match the table's text exactly. Its image list is
        // left empty there, so only the count and the last slot are checked, and the continue
        // keeps it from the size comparison.
        if (std::string_view(c.what) == "count beyond the ring reads 32") {
            EXPECT_EQ(got.count, 32u);
            EXPECT_EQ(got.images[31].slot, 31u);
            continue;
        }
        // Stops the test on a wrong count, so the loop below does not compare images past the end
        // of the result.
        ASSERT_EQ(got.count, c.images.size()) << c.what;
        for (size_t i = 0; i < c.images.size(); ++i) {
            EXPECT_EQ(got.images[i].slot, c.images[i].slot) << c.what << " " << i;
            EXPECT_EQ(got.images[i].step, c.images[i].step) << c.what << " " << i;
            // Sizes such as 1 - 3 * 0.3 pick up rounding errors in float, so they get a wider
            // tolerance than the alphas, which are powers of one half or 1.
            EXPECT_NEAR(got.images[i].sizeFactor, c.images[i].sizeFactor, 1e-5f) << c.what << " " << i;
            EXPECT_FLOAT_EQ(got.images[i].alpha, c.images[i].alpha) << c.what << " " << i;
        }
    }
}

TEST(EffectLooks, FrameValuesAndLinkNames)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Fractions are cut off, negative values and NaN give 0, and values too large for 32 bits give
    // the highest number. 4294967040 is the largest float below 2 to the power 32, so it still
    // converts exactly.
    const std::pair<float, uint32_t> frames[] = {{6.9f, 6},          {0.0f, 0},           {-2.5f, 0},
                                                 {kNaN, 0},          {1e20f, 0xFFFFFFFFu}, {4294967040.0f, 4294967040u},
                                                 {std::numeric_limits<float>::infinity(), 0xFFFFFFFFu}};
    for (const auto& [value, frame] : frames) EXPECT_EQ(wholeFrame(value), frame) << value;

    struct Case {
        const char* links;
        std::vector<std::string> names;
    };
    // Commas, blanks and tabs all separate, and a run of them counts as one gap, so no empty names
    // come out.
    const Case cases[] = {
        {" ,t1 ,, t2, ", {"t1", "t2"}},
        {"t1 t2\tt3", {"t1", "t2", "t3"}},
        {",,, ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        forEachLink(c.links, [&](std::string_view name, uint32_t k) {
            // Checked before the name is added, so the index has to equal the number of names
            // already seen: 0 for "t1" and 1 for "t2", with skipped separators not counted.
            EXPECT_EQ(k, names.size());
            names.emplace_back(name);
        });
        EXPECT_EQ(names, c.names) << c.links;
    }
}

} // namespace
} // namespace qm::level::effects
