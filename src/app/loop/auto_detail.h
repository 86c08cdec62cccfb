// The automatic level of detail: when the frame's own work stays above the
// budget for two completed statistics windows in a row, the requested
// render detail goes down by one.
#pragma once

#include "app/loop/perf.h"

#include <cstdint>

namespace qm::app {

inline constexpr float kSlowWindowMs = 30.0f;

struct DetailState {
    uint32_t level = 1;
    uint32_t fixedDetail = 0;   // --hires; above 0 the detail never changes by itself
    uint32_t requested = 4;
    uint32_t lastPerfWindow = 0;
    uint32_t slowWindows = 0;
    bool autoDetail = false;
};

// The frame's work in a window: every section but present, in milliseconds.
float windowWorkMs(const perf::WindowAverages& averages);

// Called when a statistics window completes. Writes the info line
// "frame S ms — detail OLD → NEW" when it lowers the requested level.
void noteCompletedWindow(DetailState& detail, const perf::WindowAverages& averages, uint32_t windowNumber);

} // namespace qm::app
