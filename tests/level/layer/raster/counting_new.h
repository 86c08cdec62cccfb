// The test binary's own operator new, which counts the allocations made while
// counting is on (any thread), so that a test can show a stretch of code
// allocates nothing on the heap.
#pragma once

#include <cstdint>

namespace qm::layer::countingNew {

void start();
// The allocations since start(); counting stops.
uint64_t stop();

} // namespace qm::layer::countingNew
