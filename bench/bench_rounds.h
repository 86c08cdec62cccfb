// The time of one round of a reference body, measured once outside the
// benchmark loop, so that a benchmark can report its own time as a ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>

namespace qm::bench {

// Where the sanitizer build runs each benchmark once to see that it still
// works, every measure takes one round: its numbers mean nothing there.
#ifdef QM_BENCH_ONCE
inline constexpr bool kRunOnce = true;
#else
inline constexpr bool kRunOnce = false;
#endif
constexpr int rounds(int wanted) { return kRunOnce ? 1 : wanted; }

// The sizes a benchmark runs at, for Apply(): each as Arg() adds it, where
// the run-once build takes only the first, the smallest, which goes through
// the same code as the larger ones.
template <int64_t... kSizes>
void sizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int64_t size : {kSizes...}) {
        benchmark->Arg(size);
        if (kRunOnce) break;
    }
}

template <class Body>
double secondsPerRound(Body body, int wanted = 50)
{
    const int count = rounds(wanted);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) body();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

// Memory freed by one round stays with the process for the next (no fresh
// mappings below 32 MB, no trimming), so that rounds weigh a body's own work
// rather than first touches of fresh pages: those cost this machine's VM
// some 17 µs a page and fall on whichever body the allocator happens to
// give fresh memory.
inline void keepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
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

// The CPU time of every thread of the process so far.
inline double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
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

// The least time of one round of each body over `batches` batches of
// `perBatch` rounds, the two bodies' batches taken in turn. On a shared
// machine other work only ever adds time, and it falls on both bodies
// alike: the minima compare the bodies' own costs.
struct RoundMinima {
    double subject = 0.0;
    double reference = 0.0;
    double ratio() const { return reference > 0.0 ? subject / reference : 0.0; }
};

template <class Subject, class Reference>
RoundMinima interleavedMinima(Subject subject, Reference reference, int perBatch, int batches = 30)
{
    RoundMinima least{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int batch = 0; batch < rounds(batches); ++batch) {
        least.subject = std::min(least.subject, secondsPerRound(subject, perBatch));
        least.reference = std::min(least.reference, secondsPerRound(reference, perBatch));
    }
    return least;
}

} // namespace qm::bench
