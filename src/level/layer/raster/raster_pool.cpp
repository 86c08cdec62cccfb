#include "level/layer/raster/raster_pool.h"

#include "platform/thread_pool.h"

#include <atomic>
#include <functional>

namespace qm::layer {

unsigned RasterPool::workers() const { return pool_ == nullptr ? 0 : pool_->workerCount(); }

namespace {

struct PassShares {
    void (*entry)(void* job);
    void* job;
    // Set once an entry has returned, when the job has no work left.
    std::atomic<bool> drained{false};
};

} // namespace

void RasterPool::runPass(void (*entry)(void* job), void* job, Sharing sharing) const
{
    if (pool_ == nullptr || pool_->workerCount() == 0) {
        entry(job);
        return;
    }
    PassShares pass{entry, job};
    // One word: inside std::function's own storage, so no allocation.
    const std::function<void(size_t)> share = [&pass](size_t) {
        if (pass.drained.load(std::memory_order_relaxed)) return;
        pass.entry(pass.job);
        pass.drained.store(true, std::memory_order_relaxed);
    };
    pool_->runGroup(size_t{pool_->workerCount()} + 1, share,
                    sharing == Sharing::CallerFirst ? ThreadPool::Waking::AwakeOnly : ThreadPool::Waking::Sleepers);
}

} // namespace qm::layer
