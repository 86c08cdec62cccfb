/*
 * Judges each completed statistics window by its work time and asks for one detail level less
 * after two slow ones in a row. Only the request is written here; the level in use stays as it
 * was.
 */
#include "app/loop/auto_detail.h"

#include "platform/log.h"

#include <string>

namespace qm::app {

float windowWorkMs(const perf::WindowAverages& averages)
{
    float sum = 0.0f;
    for (size_t i = 0; i < perf::kSectionCount; ++i)
        if (static_cast<perf::PerfSection>(i) != perf::PerfSection::Present) sum += averages.sections[i];
    return sum;
}

void noteCompletedWindow(DetailState& detail, const perf::WindowAverages& averages, uint32_t windowNumber)
{
    detail.lastPerfWindow = windowNumber;
    if (detail.fixedDetail != 0 || !detail.autoDetail || detail.level < 2) return;
    const float work = windowWorkMs(averages);
    // The negated test also sends a NaN average down this path, so it ends the slow run.
    if (!(work > kSlowWindowMs)) {
        detail.slowWindows = 0;
        return;
    }
    if (++detail.slowWindows < 2) return;
    const uint32_t old = detail.level;
    detail.requested = old - 1;
    // Starting from zero means a further drop needs two more slow windows.
    detail.slowWindows = 0;
    if (log::level() >= static_cast<uint8_t>(log::LogLevel::Info)) {
        std::string line = "frame ";
        perf::appendFixed(line, work, 1);
        line += " ms \xE2\x80\x94 detail " + std::to_string(old) + " \xE2\x86\x92 " + std::to_string(detail.requested);
        log::info(line);
    }
}

} // namespace qm::app
