#include "level/layer/raster/raster_pool.h"

#include "platform/thread_pool.h"

#include <functional>

namespace qm::layer {

unsigned RasterPool::workers() const { return pool_ == nullptr ? 0 : pool_->workerCount(); }

void RasterPool::runPass(void (*entry)(void* job), void* job) const
{
    if (pool_ == nullptr || pool_->workerCount() == 0) {
        entry(job);
        return;
    }
    // Two words: inside std::function's own storage, so no allocation.
    const std::function<void(size_t)> share = [entry, job](size_t) { entry(job); };
    pool_->runGroup(size_t{pool_->workerCount()} + 1, share);
}

} // namespace qm::layer
