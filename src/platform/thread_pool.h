// The raster thread pool: min(logical CPUs, 16) − 1 workers that share a
// group of work items through an atomic counter, the caller taking items
// too and running those no worker took. Workers run plain computation only;
// they never touch SDL.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace qm {

class ThreadPool {
public:
    // Workers for the CPUs this process may use.
    static unsigned workersFor(unsigned logicalCpus);

    explicit ThreadPool(unsigned workers);
    ~ThreadPool(); // joins
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    unsigned workerCount() const { return static_cast<unsigned>(threads_.size()); }

    // Whether a group wakes sleeping workers. A group too short to repay a
    // wake-up is still open to workers that are awake, and the caller runs
    // what they leave.
    enum class Waking : uint8_t { Sleepers, AwakeOnly };

    // Runs work(i) for every i below count, on the workers and the caller,
    // and returns when all are done. No worker reads the group after it
    // returns.
    void runGroup(size_t count, const std::function<void(size_t)>& work, Waking waking = Waking::Sleepers);

    // Stops and joins the workers; later groups run on the caller alone.
    void join();

private:
    void workerLoop();
    void drain(bool wakeNext);
    void awaitWorkersOut();

    std::vector<std::thread> threads_;
    // The group: written by the caller while it is closed and no worker is
    // inside, read by the workers while it is open.
    const std::function<void(size_t)>* work_ = nullptr;
    size_t count_ = 0;
    bool wakeSleepers_ = true;
    std::atomic<size_t> next_{0};
    // Odd while a group is open, even while none is; the word sleeping
    // workers wait on.
    std::atomic<uint32_t> generation_{0};
    std::atomic<uint32_t> sleepingWorkers_{0};
    // Workers between their look at the generation and leaving the group;
    // the word the caller waits on.
    std::atomic<uint32_t> busyWorkers_{0};
    std::atomic<bool> callerWaiting_{false};
    std::atomic<bool> stopping_{false};
};

} // namespace qm
