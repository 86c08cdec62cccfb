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

    // How a pass shares its work. A pass that takes about a hundred
    // microseconds or less on one thread goes caller first: it wakes no
    // sleeping worker, since the wake-ups and the workers' taking over the
    // lines it writes cost more than they share, and only workers already
    // awake join the caller.
    enum class Sharing : uint8_t { WakeWorkers, CallerFirst };

    // Runs entry(job) on the caller and on each worker, and waits for all.
    // Each entry loops on the job's own counter until no work is left, so a
    // share that starts after any entry has returned finds nothing and is
    // skipped. A plain function and a word, since a pass runs several times
    // a frame.
    void runPass(void (*entry)(void* job), void* job, Sharing sharing = Sharing::WakeWorkers) const;

private:
    ThreadPool* pool_;
};

} // namespace qm::layer
