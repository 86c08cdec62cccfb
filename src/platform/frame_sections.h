// The sections of a frame's time and where a subsystem reports the time its
// section took: the level renderer reports through it, and the frame-time
// report of the --perf option implements it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::frameTime {

// In report order.
enum class Section : uint8_t { Update, Begin, Shadow, Models, Mix, Upload, Rest, Present };
inline constexpr size_t kSectionCount = 8;

class SectionSink {
public:
    virtual ~SectionSink() = default;
    // Adds a measured section time, in ticks of the performance counter.
    virtual void addSection(Section section, uint64_t ticks) = 0;
};

} // namespace qm::frameTime
