#include "platform/thread_pool.h"

#include <algorithm>

namespace qm {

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
        stopping_ = true;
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
        finished_.fetch_add(1, std::memory_order_acq_rel);
    }
}

void ThreadPool::workerLoop()
{
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            ++busyWorkers_;
        }
        drain();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busyWorkers_;
        }
        done_.notify_all();
    }
}

void ThreadPool::runGroup(size_t count, const std::function<void(size_t)>& work)
{
    if (count == 0) return;
    {
        // A worker that woke late for the previous group may still be looking
        // at its counters; the new group waits for it to leave.
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return busyWorkers_ == 0; });
        work_ = &work;
        count_ = count;
        next_.store(0);
        finished_.store(0);
        ++generation_;
    }
    wake_.notify_all();
    drain();
    // Every item done and no worker still inside this group's drain, so the
    // next group may reset the counters safely.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_.load() == count_ && busyWorkers_ == 0; });
    work_ = nullptr;
}

} // namespace qm
