/*
 * Combines a processor check made once with a switch that can change at run time.
 */
#include "level/layer/raster/eight_lanes.h"

#include <atomic>

namespace qm::layer {
namespace {

std::atomic<bool> eightLanesAllowed{true};

bool processorHasAvx2()
{
#if defined(QM_EIGHT_LANES)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

} // namespace

bool eightLanes()
{
    // Checked on the first call only; the switch is read afresh each time.
    static const bool avx2 = processorHasAvx2();
    return avx2 && eightLanesAllowed.load(std::memory_order_relaxed);
}

void allowEightLanes(bool allowed) { eightLanesAllowed.store(allowed, std::memory_order_relaxed); }

} // namespace qm::layer
