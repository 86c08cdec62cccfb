/*
 * Turns SDL's performance counter into time since the first use, and builds a delay on that clock.
 */
#include "platform/sdl/clock.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace qm::platform {

namespace {

uint64_t startCounter()
{
    static const uint64_t start = SDL_GetPerformanceCounter();
    return start;
}

// The last part of a delay that is spent yielding, not sleeping: sleeps
// overshoot by up to a scheduler tick.
constexpr uint64_t kSpinNs = 1'000'000;

} // namespace

uint64_t ticksNs()
{
    // The start is fixed before the counter is read again; the other way round, the first
    // difference could wrap below zero.
    const uint64_t start = startCounter();
    const uint64_t elapsed = SDL_GetPerformanceCounter() - start;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    // Whole seconds are split off because elapsed × 10^9 would soon overflow 64 bits. At 10 MHz,
    // 25,000,000 counts give 2 seconds and a rest of 5,000,000, which is 500,000,000 ns.
    const uint64_t seconds = elapsed / frequency;
    const uint64_t rest = elapsed % frequency;
    return seconds * 1'000'000'000ull + rest * 1'000'000'000ull / frequency;
}

uint64_t ticksMs() { return ticksNs() / 1'000'000ull; }

uint64_t performanceCounter() { return SDL_GetPerformanceCounter(); }
uint64_t performanceFrequency() { return SDL_GetPerformanceFrequency(); }

void delayPreciseNs(uint64_t nanoseconds)
{
    const uint64_t deadline = ticksNs() + nanoseconds;
    for (uint64_t now = ticksNs(); now < deadline; now = ticksNs()) {
        const uint64_t left = deadline - now;
        // A 5 ms delay sleeps for about 4 ms, then yields until the deadline.
        if (left > kSpinNs)
            std::this_thread::sleep_for(std::chrono::nanoseconds(left - kSpinNs));
        else
            std::this_thread::yield();
    }
}

} // namespace qm::platform
