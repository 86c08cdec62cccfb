// The time of one round of a reference body, measured once outside the
// benchmark loop, so that a benchmark can report its own time as a ratio.
#pragma once

#include <chrono>

namespace qm::bench {

// Where the sanitizer build runs each benchmark once to see that it still
// works, every measure takes one round: its numbers mean nothing there.
#ifdef QM_BENCH_ONCE
constexpr int rounds(int) { return 1; }
#else
constexpr int rounds(int wanted) { return wanted; }
#endif

template <class Body>
double secondsPerRound(Body body, int wanted = 50)
{
    const int count = rounds(wanted);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

// The seconds of the fastest of `wanted` rounds: on a shared machine the
// rounds another program interrupted count for nothing.
template <class Body>
double fastestRound(Body body, int wanted = 50)
{
    double fastest = 0.0;
    for (int i = 0; i < rounds(wanted); ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        if (i == 0 || spent.count() < fastest) fastest = spent.count();
    }
    return fastest;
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
