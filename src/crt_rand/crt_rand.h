// The one random number generator of all gameplay code: the classic C
// runtime's linear congruential generator, so rolls match the original's.
#pragma once

#include <cstdint>

namespace qm::crt_rand {

struct Lcg {
    uint32_t state = 1;

    void seed(uint32_t value) { state = value; }

    // state × 214013 + 2531011; yields (state >> 16) & 0x7fff, 0 to 32767.
    int next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }
};

// The shared generator; main thread only.
extern Lcg global;

// World ticks run in this process, across levels; a seeding native copies
// it into the generator. Main thread only.
extern uint32_t globalTicks;

} // namespace qm::crt_rand
