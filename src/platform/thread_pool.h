// The raster thread pool: min(logical CPUs, 16) − 1 workers that share a
// group of work items through an atomic counter, the caller doing one share
// itself. Workers run plain computation only; they never touch SDL.
//
// A worker that finishes a group spins for a short while before it sleeps,
// and the caller spins for the workers still inside before it sleeps: a
// frame runs its passes close together, and a sleep and wake-up of a thread
// costs far more than the few microseconds between them. An idle pool
// sleeps and costs nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

class ThreadPool {
public:
    // How long a thread spins for the next group, or for the workers to
    // leave this one, before it sleeps. About what one sleep and wake-up
    // costs on a virtual machine, so that spinning never costs more than
    // twice what sleeping at once would have.
    static constexpr std::chrono::microseconds kSpinBeforeSleep{30};

    // Workers for the CPUs this process may use.
    static unsigned workersFor(unsigned logicalCpus);

    explicit ThreadPool(unsigned workers);
    ~ThreadPool(); // joins
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    unsigned workerCount() const { return static_cast<unsigned>(threads_.size()); }

    // Runs work(i) for every i below count, on the workers and the caller,
    // and returns when all are done; no worker looks at the group after.
    // One caller at a time.
    void runGroup(size_t count, const std::function<void(size_t)>& work);

    // Stops and joins the workers; later groups run on the caller alone.
    void join();

private:
    void workerLoop();
    uint64_t awaitGroup(uint64_t seen);
    void drain();
    void awaitWorkersOut();

    // The generation, which every spinning thread reads, and the counters
    // the working threads change each lie on a cache line of their own.
    static constexpr size_t kCacheLine = 64;

    std::vector<std::thread> threads_;

    // The group: written by the caller while no worker is inside, published
    // by an odd generation_ and closed by the even one after it.
    const std::function<void(size_t)>* work_ = nullptr;
    size_t count_ = 0;
    alignas(kCacheLine) std::atomic<uint64_t> generation_{0};
    std::atomic<bool> stopping_{false};
    alignas(kCacheLine) std::atomic<size_t> next_{0};
    // Workers that entered the open group and have not left it.
    alignas(kCacheLine) std::atomic<unsigned> busyWorkers_{0};

    // Sleeping: the counts change under the mutex; a thread that publishes
    // or leaves reads them first and takes the mutex only to wake a sleeper.
    std::atomic<unsigned> sleepingWorkers_{0};
    std::atomic<bool> callerSleeping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
};

} // namespace qm
