/*
 * Stores the run-time switches that wideLanes and sixteenLanes read; forbidding the first turns
 * sixteen off too.
 */
#include "level/layer/raster/raster_jobs.h"

#include "level/layer/raster/job_lanes.h"

namespace qm::layer {

void allowWideLanes(bool allowed) { wideLanesAllowed.store(allowed, std::memory_order_relaxed); }
void allowSixteenLanes(bool allowed) { sixteenLanesAllowed.store(allowed, std::memory_order_relaxed); }

} // namespace qm::layer
