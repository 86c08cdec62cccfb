/*
 * Gathers section ticks into a running window and closes it after every 30 present-to-present
 * intervals. framePresented drives this: completeWindow turns the sums into averages, adds them to
 * the totals and clears the window. The report is built from the totals alone, so intervals of an
 * unfinished window do not appear in it.
 */
#include "app/loop/perf.h"

#include "platform/log.h"

#include <cmath>
#include <cstdio>

namespace qm::perf {
namespace {

// Indexed by the section's enum value, so the order here must follow the enum.
constexpr std::array<std::string_view, kSectionCount> kNames = {
    "update", "begin", "shadow", "models", "mix", "upload", "rest", "present",
};

constexpr size_t index(PerfSection section) { return static_cast<size_t>(section); }

} // namespace

std::string_view sectionName(PerfSection section) { return kNames[index(section)]; }

void PerfStats::addSection(PerfSection section, uint64_t ticks) { windowSections_[index(section)] += ticks; }

void PerfStats::addDrawingSpan(uint64_t ticks) { windowSections_[index(PerfSection::Rest)] += ticks; }

bool PerfStats::framePresented(uint64_t counter)
{
    const bool hadPrevious = presentedBefore_;
    const uint64_t previous = lastPresent_;
    lastPresent_ = counter;
    presentedBefore_ = true;
    // The first present only sets the starting point, so the first window takes 31 presents and
    // later ones 30.
    if (!hadPrevious) return false;
    // The counter is monotonic; a value that went back counts as an empty interval.
    windowTicks_ += counter >= previous ? counter - previous : 0;
    ++windowCount_;
    if (windowCount_ < kWindowIntervals) return false;
    completeWindow();
    return true;
}

void PerfStats::completeWindow()
{
    uint64_t renderer = 0;
    for (PerfSection s : {PerfSection::Begin, PerfSection::Shadow, PerfSection::Models, PerfSection::Mix,
                          PerfSection::Upload}) {
        renderer += windowSections_[index(s)];
    }
    uint64_t& rest = windowSections_[index(PerfSection::Rest)];
    // Until now this slot held the whole drawing span. A span of 900 ticks with renderer sections
    // of 700 leaves 200; a smaller span gives 0, since the unsigned difference would wrap. This
    // has to come before the loop, so that averages and totals both get the reduced value.
    rest = rest > renderer ? rest - renderer : 0;

    for (size_t i = 0; i < kSectionCount; ++i) {
        averages_.sections[i] = milliseconds(windowSections_[i], windowCount_);
        sectionTotals_[i] += windowSections_[i];
    }
    averages_.frame = milliseconds(windowTicks_, windowCount_);
    totalFrames_ += windowCount_;
    totalTicks_ += windowTicks_;
    ++windowNumber_;
    windowSections_ = {};
    windowCount_ = 0;
    windowTicks_ = 0;
}

// 32-bit float arithmetic throughout, as the report promises.
float PerfStats::milliseconds(uint64_t ticks, uint32_t frames) const
{
    // At 1,000,000 ticks per second, 480,000 ticks over 30 frames give 480 ms in all and 16 ms per
    // frame.
    return static_cast<float>(ticks) * 1000.0f / static_cast<float>(frequency_) / static_cast<float>(frames);
}

std::string PerfStats::report() const
{
    if (totalFrames_ == 0) return "perf: too few frames";
    const float frame = milliseconds(totalTicks_, totalFrames_);
    const float fps = frame > 0.0f ? 1000.0f / frame : 0.0f;

    std::string out = "perf: frames " + std::to_string(totalFrames_) + ", fps ";
    appendFixed(out, fps, 1);
    out += ", frame ";
    appendFixed(out, frame, 2);
    out += " ms";
    for (size_t i = 0; i < kSectionCount; ++i) {
        out += ", ";
        out += kNames[i];
        out += ' ';
        appendFixed(out, milliseconds(sectionTotals_[i], totalFrames_), 2);
    }
    if (out.size() > kReportCapacity) out.resize(kReportCapacity);
    return out;
}

void appendFixed(std::string& out, float value, int decimals)
{
    if (!std::isfinite(value)) {
        out += "(float)";
        return;
    }
    // The largest float has 39 integer digits.
    char digits[64];
    const int n = std::snprintf(digits, sizeof digits, "%.*f", decimals, static_cast<double>(value));
    // snprintf returns the length the full text needs, so a result of 64 or more means the digits
    // were cut; a negative one means it failed.
    if (n < 0 || static_cast<size_t>(n) >= sizeof digits) {
        out += "(float)";
        return;
    }
    out.append(digits, static_cast<size_t>(n));
}

void printReport(const PerfStats& stats) { log::printLine(stats.report()); }

} // namespace qm::perf
