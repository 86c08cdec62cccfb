#include "crt_rand/crt_rand.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CrtRand, MatchesTheClassicRuntimeSequence)
{
    crt_rand::Lcg rng;
    // The C runtime's rand() with its default seed 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(rng.next(), value);

    rng.seed(0xffffffffu);
    for (int i = 0; i < 1000; ++i) {
        const int v = rng.next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 0x7fff);
    }
}

} // namespace
} // namespace qm
