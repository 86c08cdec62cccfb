// The layer's raster pool: the App's thread pool borrowed (no process-wide
// pool), each pass one group of workers + 1 shares that all take work from the
// job's own atomic counter, the calling thread included. A pass returns only
// when every share has finished, so no worker touches the job record after it.
#pragma once

#include <cstdint>

namespace qm {
class ThreadPool;
}

namespace qm::layer {

class RasterPool {
public:
    // Without a pool every pass runs on the calling thread alone.
    explicit RasterPool(ThreadPool* pool) : pool_(pool) {}

    unsigned workers() const;

    // Runs entry(job) on the caller and on each worker, and waits for all.
    // A plain function and a word, since a pass runs several times a frame.
    void runPass(void (*entry)(void* job), void* job) const;

private:
    ThreadPool* pool_;
};

} // namespace qm::layer
