// The raster thread pool: min(logical CPUs, 16) − 1 workers that share a
// group of work items through an atomic counter, the caller doing one share
// itself. Workers run plain computation only; they never touch SDL.
#pragma once

#include <atomic>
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
    // Workers for the CPUs this process may use.
    static unsigned workersFor(unsigned logicalCpus);

    explicit ThreadPool(unsigned workers);
    ~ThreadPool(); // joins
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    unsigned workerCount() const { return static_cast<unsigned>(threads_.size()); }

    // Runs work(i) for every i below count, on the workers and the caller,
    // and returns when all are done.
    void runGroup(size_t count, const std::function<void(size_t)>& work);

    // Stops and joins the workers; later groups run on the caller alone.
    void join();

private:
    void workerLoop();
    void drain();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(size_t)>* work_ = nullptr;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> finished_{0};
    uint64_t generation_ = 0;
    unsigned busyWorkers_ = 0;
    bool stopping_ = false;
};

} // namespace qm
