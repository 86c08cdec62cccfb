// Film sound in its common shape, 16-bit at 11,025, 22,050 or 44,100 Hz,
// widened to 44,100 Hz stereo by straight steps between samples, without
// the general resampler's filter. Mono goes on both sides 3 dB down, where
// the general conversion places it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm::video {

class PcmWidener {
public:
    // The widener for sound of the rate and channel count; none for another
    // shape (the general resampler takes it).
    static std::optional<PcmWidener> forShape(uint32_t rate, uint32_t channels);

    // Appends what `frames` input frames make, `stride` (1 or 2) samples apart in
    // each side's data (for mono both sides are the one data). The last
    // frame is held until the next one or `finish`. False when the output
    // would pass `limit` samples: nothing is appended then.
    bool append(const int16_t* left, const int16_t* right, size_t frames, size_t stride, std::vector<int16_t>& out,
                uint64_t limit);
    // Appends the held frame. False past `limit`.
    bool finish(std::vector<int16_t>& out, uint64_t limit);

    // Output frames per input frame.
    uint32_t ratio() const { return ratio_; }

private:
    PcmWidener(uint32_t ratio, int32_t gain) : ratio_(ratio), gain_(gain) {}

    uint32_t ratio_;
    int32_t gain_;  // fifteen-bit fixed point
    int32_t heldLeft_ = 0;
    int32_t heldRight_ = 0;
    bool holding_ = false;
};

} // namespace qm::video
