// The program's clocks: milliseconds and nanoseconds since the first use,
// the raw performance counter, and a delay that wakes close to its deadline.
#pragma once

#include <cstdint>

namespace qm::platform {

// Both count from the same start; milliseconds are whole nanoseconds / 10^6.
uint64_t ticksMs();
uint64_t ticksNs();

uint64_t performanceCounter();
uint64_t performanceFrequency(); // counts a second

// Sleeps most of the time, then yields through the last stretch, so that the
// wake-up is neither early nor much late.
void delayPreciseNs(uint64_t nanoseconds);

} // namespace qm::platform
