/*
 * Pins the generator to a known sequence of draws, then holds its shortcuts to that sequence. The
 * yardstick is next(): two generators get the same seed, one steps draw by draw, the other covers
 * the same distance with fill, skip or jump, and their states must then agree. Filled draws are
 * compared value by value as well.
 */
#include "crt_rand/crt_rand.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

TEST(CrtRand, MatchesTheClassicRuntimeSequence)
{
    crt_rand::Lcg rng;
    // The C runtime's rand() with its default seed 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(rng.next(), value);

    // Even from the highest 32-bit seed a draw has to stay within 15 bits, 0 to 32767.
    rng.seed(0xffffffffu);
    for (int i = 0; i < 1000; ++i) {
        const int v = rng.next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 0x7fff);
    }
}

TEST(CrtRand, FillGivesTheDrawsOfAsManySteps)
{
    // Runs shorter than, equal to and longer than one batch of steps.
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, crt_rand::kBatch, crt_rand::kBatch + 5, size_t{500}}) {
        crt_rand::Lcg stepped;
        stepped.seed(20261217u);
        crt_rand::Lcg filled = stepped;
        // No draw is -1, so a slot that fill leaves untouched fails the comparison below.
        std::vector<int> draws(count, -1);
        filled.fill(draws);
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(draws[i], stepped.next()) << count << " " << i;
        // Equal draws are not enough: the state must also end where the single steps end, or the
        // next draw would differ.
        EXPECT_EQ(filled.state, stepped.state) << count;
    }
}

TEST(CrtRand, SkipLeavesTheStateOfAsManySteps)
{
    for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, crt_rand::kBatch - 1, crt_rand::kBatch,
                               crt_rand::kBatch + 1, 2 * crt_rand::kBatch, size_t{500}}) {
        crt_rand::Lcg stepped;
        stepped.seed(0x9e3779b9u);
        crt_rand::Lcg skipped = stepped;
        for (size_t i = 0; i < count; ++i) (void)stepped.next();
        skipped.skip(count);
        EXPECT_EQ(skipped.state, stepped.state) << count;
    }
}

TEST(CrtRand, JumpLandsWhereAsManyDrawsWould)
{
    for (const uint64_t count : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{11}, uint64_t{95}, uint64_t{96},
                                 uint64_t{97}, uint64_t{1000}, uint64_t{65537}}) {
        crt_rand::Lcg drawn;
        drawn.seed(20261217u);
        for (uint64_t i = 0; i < count; ++i) (void)drawn.next();
        crt_rand::Lcg jumped;
        jumped.seed(20261217u);
        jumped.jump(count);
        EXPECT_EQ(jumped.state, drawn.state) << count;
    }
}

TEST(CrtRand, JumpOfTheWholePeriodComesBackAndBeyondItWraps)
{
    // The generator runs through all 2^32 states before it repeats.
    constexpr uint64_t kPeriod = uint64_t{1} << 32;
    crt_rand::Lcg rng;
    rng.seed(7u);
    rng.jump(kPeriod);
    EXPECT_EQ(rng.state, 7u);
    crt_rand::Lcg three;
    three.seed(7u);
    for (int i = 0; i < 3; ++i) (void)three.next();
    // Together the two jumps make 2 * 2^32 + 3 steps, which is two whole periods and three draws.
    rng.jump(kPeriod - 1);
    rng.jump(kPeriod + 4);
    EXPECT_EQ(rng.state, three.state);
}

} // namespace
} // namespace qm
