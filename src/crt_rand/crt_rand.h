// The one random number generator of all gameplay code: the classic C
// runtime's linear congruential generator, so rolls match the original's.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qm::crt_rand {

inline constexpr uint32_t kMultiplier = 214013u;
inline constexpr uint32_t kIncrement = 2531011u;
inline constexpr size_t kBatch = 96;

// The generator's first kBatch steps as one multiply-add each from a state:
// step n is state × multipliers[n] + increments[n].
struct Jumps {
    std::array<uint32_t, kBatch> multipliers{};
    std::array<uint32_t, kBatch> increments{};
};

constexpr Jumps makeJumps()
{
    Jumps jumps;
    uint32_t multiplier = 1, increment = 0;
    for (size_t n = 0; n < kBatch; ++n) {
        multiplier *= kMultiplier;
        increment = increment * kMultiplier + kIncrement;
        jumps.multipliers[n] = multiplier;
        jumps.increments[n] = increment;
    }
    return jumps;
}

inline constexpr Jumps kJumps = makeJumps();

struct Lcg {
    uint32_t state = 1;

    void seed(uint32_t value) { state = value; }

    // state × 214013 + 2531011; yields (state >> 16) & 0x7fff, 0 to 32767.
    int next()
    {
        state = state * kMultiplier + kIncrement;
        return draw(state);
    }

    // The next draws in order, as as many calls of next() give them. Each of
    // a batch is stepped straight from the batch's first state, so a long
    // run is not one chain of multiplications.
    void fill(std::span<int> draws)
    {
        while (!draws.empty()) {
            const size_t count = std::min(draws.size(), kBatch);
            const uint32_t from = state;
            for (size_t n = 0; n < count; ++n) draws[n] = draw(from * kJumps.multipliers[n] + kJumps.increments[n]);
            state = from * kJumps.multipliers[count - 1] + kJumps.increments[count - 1];
            draws = draws.subspan(count);
        }
    }

    // Moves the state on as `count` calls of next() would, drawing nothing;
    // for a caller that computes the draws itself from kJumps.
    void skip(size_t count)
    {
        for (; count > 0; count -= std::min(count, kBatch)) {
            const size_t steps = std::min(count, kBatch);
            state = state * kJumps.multipliers[steps - 1] + kJumps.increments[steps - 1];
        }
    }

    // Moves the state on as `count` calls of next() would, in at most 64
    // squarings of the step: each step is the affine map s -> s × a + c, and
    // n steps are s × a^n + c × (a^(n-1) + ... + 1), all modulo 2^32.
    void jump(uint64_t count)
    {
        uint32_t multiplier = kMultiplier, increment = kIncrement;  // one step, then 2, 4, ... steps
        uint32_t totalMultiplier = 1, totalIncrement = 0;
        for (; count > 0; count >>= 1) {
            if (count & 1) {
                totalMultiplier *= multiplier;
                totalIncrement = totalIncrement * multiplier + increment;
            }
            increment *= multiplier + 1;
            multiplier *= multiplier;
        }
        state = state * totalMultiplier + totalIncrement;
    }

private:
    static int draw(uint32_t stepped) { return static_cast<int>((stepped >> 16) & 0x7fffu); }
};

// The shared generator; main thread only.
extern Lcg global;

// World ticks run in this process, across levels; a seeding native copies
// it into the generator. Main thread only.
extern uint32_t globalTicks;

} // namespace qm::crt_rand
