/*
 * Makes the raster pool on first use, sized from the logical CPU count.
 */
#include "app/loop/app.h"

#include "platform/env.h"

namespace qm::app {

ThreadPool& App::rasterPool()
{
    if (!threadPool) threadPool = std::make_unique<ThreadPool>(ThreadPool::workersFor(env::logicalCpuCount()));
    return *threadPool;
}

} // namespace qm::app
