// Frame-time statistics of the --perf option: where each frame's time goes,
// averaged over windows of 30 frame intervals, and the summary line at the end.
#pragma once

#include "platform/frame_sections.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::perf {

using PerfSection = frameTime::Section;
using frameTime::kSectionCount;
inline constexpr uint32_t kWindowIntervals = 30;
inline constexpr size_t kReportCapacity = 512;

std::string_view sectionName(PerfSection section);

// Milliseconds per frame of the last completed window.
struct WindowAverages {
    std::array<float, kSectionCount> sections{};
    float frame = 0.0f;
};

// Times are ticks of the performance counter whose frequency (ticks per
// second) the owner passes in. One record per process, used by the main thread.
class PerfStats final : public frameTime::SectionSink {
public:
    explicit PerfStats(uint64_t counterFrequency) : frequency_(counterFrequency) {}

    // Adds a measured section time to the current window. Rest is not measured
    // directly: ticks given for it count as drawing span (addDrawingSpan).
    void addSection(PerfSection section, uint64_t ticks) override;
    // Adds the frame's whole drawing span; at the window's end the rest section
    // becomes this span minus the renderer's sections (begin to upload), never below 0.
    void addDrawingSpan(uint64_t ticks);

    // Called after each present with the counter's value. Returns true when
    // this interval completed a window, whose averages are then published.
    bool framePresented(uint64_t counter);

    uint64_t counterFrequency() const { return frequency_; }
    uint32_t totalFrames() const { return totalFrames_; }
    uint32_t windowNumber() const { return windowNumber_; }
    const WindowAverages& windowAverages() const { return averages_; }

    // The summary line, at most kReportCapacity bytes.
    std::string report() const;

private:
    float milliseconds(uint64_t ticks, uint32_t frames) const;
    void completeWindow();

    uint64_t frequency_;
    uint32_t totalFrames_ = 0;
    uint64_t totalTicks_ = 0;
    std::array<uint64_t, kSectionCount> sectionTotals_{};
    uint32_t windowCount_ = 0;
    uint64_t windowTicks_ = 0;
    std::array<uint64_t, kSectionCount> windowSections_{};
    uint64_t lastPresent_ = 0;
    bool presentedBefore_ = false;
    uint32_t windowNumber_ = 0;
    WindowAverages averages_;
};

// Appends the number with the given count of decimals, or "(float)" when it
// has no digits to show: NaN or infinity (a zero frequency gives those).
void appendFixed(std::string& out, float value, int decimals);

// Prints the report with log::printLine, whatever the log level.
void printReport(const PerfStats& stats);

} // namespace qm::perf
