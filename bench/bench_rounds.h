// The time of one round of a reference body, measured once outside the
// benchmark loop, so that a benchmark can report its own time as a ratio.
#pragma once

#include <chrono>

namespace qm::bench {

template <class Body>
double secondsPerRound(Body body, int rounds = 50)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

// The seconds of one run of the body.
template <class Body>
double secondsOfOne(Body body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count();
}

} // namespace qm::bench
