#include "platform/thread_pool.h"

#include <algorithm>
#include <climits>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// How a group passes between the caller and the workers.
//
// The caller writes the group while it is closed and no worker is inside,
// then opens it with an odd generation. A worker counts itself into
// busyWorkers_, then reads the generation, and takes items only if it is
// odd and not the group it last worked on. Once the caller has taken the
// last item itself it closes the group with the next even generation and
// waits until busyWorkers_ is 0. Those four steps are sequentially
// consistent, so either the caller sees a late worker counted in (and waits
// for it), or the worker sees the group closed (and leaves without reading
// it): no worker reads a group after runGroup returns, and the next group's
// writes never meet a worker still in this one.
//
// Sleeping goes the same way round: a worker counts itself into
// sleepingWorkers_ and then waits on the generation word for as long as it
// holds the value it last read, while the caller stores the generation and
// then reads the count, waking the sleepers only when there are some. The
// caller's wait pairs callerWaiting_ with busyWorkers_ likewise. Both waits
// are futex waits on the word itself, which the kernel returns from at once
// when the word no longer holds the value: no wake-up is lost, and no
// thread takes a lock on the way into or out of a group.
//
// The caller wakes one sleeper, and a worker that takes an item wakes the
// next while items are left, so that a short group, which the caller has
// finished before a woken worker gets going, wakes few workers: a futex
// wake-up costs tens of microseconds on some machines. Items no worker
// took the caller takes itself. A group opened without waking wakes
// nobody, neither from the caller nor along the chain: only workers awake
// at the time, on their way out of the last group or woken for it late,
// take items.

namespace qm {
namespace {

void waitWhile(std::atomic<uint32_t>& word, uint32_t value)
{
#if defined(__linux__)
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
#else
    word.wait(value);
#endif
}

void wake(std::atomic<uint32_t>& word, int threads)
{
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, threads, nullptr, nullptr, 0);
#else
    if (threads == 1) word.notify_one();
    else word.notify_all();
#endif
}

void wakeAll(std::atomic<uint32_t>& word) { wake(word, INT_MAX); }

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
    stopping_.store(true);
    // A new value for the sleepers' word, so that none sleeps on.
    generation_.fetch_add(2);
    wakeAll(generation_);
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

void ThreadPool::drain(bool wakeNext)
{
    for (;;) {
        const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        if (wakeNext && i + 1 < count_ && sleepingWorkers_.load() != 0) wake(generation_, 1);
        wakeNext = false;
        (*work_)(i);
    }
}

void ThreadPool::workerLoop()
{
    uint32_t seen = 0;
    for (;;) {
        busyWorkers_.fetch_add(1);
        const uint32_t generation = generation_.load();
        const bool open = (generation & 1) != 0 && generation != seen;
        if (open && !stopping_.load()) {
            drain(wakeSleepers_);
            seen = generation;
        }
        if (busyWorkers_.fetch_sub(1) == 1 && callerWaiting_.load()) wakeAll(busyWorkers_);
        if (stopping_.load()) return;
        if (open) continue;  // a later group may have opened meanwhile
        sleepingWorkers_.fetch_add(1);
        waitWhile(generation_, generation);
        sleepingWorkers_.fetch_sub(1);
    }
}

void ThreadPool::awaitWorkersOut()
{
    callerWaiting_.store(true);
    for (uint32_t busy = busyWorkers_.load(); busy != 0; busy = busyWorkers_.load()) waitWhile(busyWorkers_, busy);
    callerWaiting_.store(false);
}

void ThreadPool::runGroup(size_t count, const std::function<void(size_t)>& work, Waking waking)
{
    if (count == 0) return;
    if (threads_.empty()) {
        for (size_t i = 0; i < count; ++i) work(i);
        return;
    }
    work_ = &work;
    count_ = count;
    wakeSleepers_ = waking == Waking::Sleepers;
    next_.store(0, std::memory_order_relaxed);
    generation_.fetch_add(1);  // open
    if (wakeSleepers_ && sleepingWorkers_.load() != 0) wake(generation_, 1);
    drain(false);
    generation_.fetch_add(1);  // closed
    awaitWorkersOut();
    work_ = nullptr;
}

} // namespace qm
