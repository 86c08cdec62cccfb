#include "platform/thread_pool.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// How a group passes between the caller and the workers.
//
// The caller writes the group while no worker is inside, then opens it with
// an odd generation. A worker that sees a new odd generation counts itself
// into busyWorkers_, reads the generation again and takes items only if the
// group is still that one. Once the caller has taken the last item itself it
// closes the group with the next even generation and waits until
// busyWorkers_ is 0. All four of those steps are sequentially consistent, so
// either the caller sees the late worker counted in (and waits for it), or
// the worker sees the closed generation (and leaves without reading the
// group): no worker reads a group after runGroup returns, and the next
// group's writes never meet a worker still in this one.
//
// Sleeping works the same way round: a worker counts itself into
// sleepingWorkers_ under the mutex and then checks the generation before it
// waits, while the caller stores the generation and then reads the count,
// taking the mutex to notify when it is not 0. The caller's sleep for the
// workers pairs callerSleeping_ with busyWorkers_ likewise.

namespace qm {
namespace {

void pauseOnce()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() holds or the spin time is over; true when it holds.
template <class Ready>
bool spinUntil(Ready ready)
{
    constexpr int kPausesPerClockRead = 32;
    const auto deadline = std::chrono::steady_clock::now() + ThreadPool::kSpinBeforeSleep;
    for (;;) {
        for (int i = 0; i < kPausesPerClockRead; ++i) {
            if (ready()) return true;
            pauseOnce();
        }
        if (std::chrono::steady_clock::now() >= deadline) return ready();
    }
}

bool isOpen(uint64_t generation, uint64_t seen) { return (generation & 1) != 0 && generation != seen; }

} // namespace

unsigned ThreadPool::workersFor(unsigned logicalCpus) { return std::min(std::max(logicalCpus, 1u), 16u) - 1; }

ThreadPool::ThreadPool(unsigned workers)
{
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() { join(); }

void ThreadPool::join()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

void ThreadPool::drain()
{
    for (;;) {
        const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        (*work_)(i);
    }
}

// The next open generation after `seen`, or `seen` when the pool stops.
uint64_t ThreadPool::awaitGroup(uint64_t seen)
{
    uint64_t generation = seen;
    const auto ready = [&] {
        generation = generation_.load(std::memory_order_acquire);
        return isOpen(generation, seen) || stopping_.load(std::memory_order_relaxed);
    };
    if (spinUntil(ready)) return generation;
    std::unique_lock<std::mutex> lock(mutex_);
    sleepingWorkers_.fetch_add(1);
    wake_.wait(lock, [&] {
        generation = generation_.load();
        return isOpen(generation, seen) || stopping_.load();
    });
    sleepingWorkers_.fetch_sub(1);
    return generation;
}

void ThreadPool::workerLoop()
{
    uint64_t seen = 0;
    for (;;) {
        const uint64_t generation = awaitGroup(seen);
        if (stopping_.load()) return;
        busyWorkers_.fetch_add(1);
        if (generation_.load() == generation) drain();
        seen = generation;
        busyWorkers_.fetch_sub(1);
        if (callerSleeping_.load()) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }
}

void ThreadPool::awaitWorkersOut()
{
    const auto out = [&] { return busyWorkers_.load() == 0; };
    if (spinUntil(out)) return;
    std::unique_lock<std::mutex> lock(mutex_);
    callerSleeping_.store(true);
    done_.wait(lock, out);
    callerSleeping_.store(false);
}

void ThreadPool::runGroup(size_t count, const std::function<void(size_t)>& work)
{
    if (count == 0) return;
    if (threads_.empty()) {
        for (size_t i = 0; i < count; ++i) work(i);
        return;
    }
    work_ = &work;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    const uint64_t open = generation_.load(std::memory_order_relaxed) + 1;
    generation_.store(open);
    if (sleepingWorkers_.load() != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        wake_.notify_all();
    }
    // The caller takes every item no worker took, so once it runs out only
    // the workers inside can still be running one.
    drain();
    generation_.store(open + 1);
    awaitWorkersOut();
    work_ = nullptr;
}

} // namespace qm
