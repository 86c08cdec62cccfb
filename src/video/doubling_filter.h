// FFmpeg's resampler doubling mono 16-bit sound from 22,050 to 44,100 Hz,
// repeated sample for sample at a fraction of its cost: its filter is read
// from its answer to one impulse, the first and last samples (which its rules
// at the ends decide) are still its own, and the whole is checked against it
// once before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qm::video {

class DoublingFilter {
public:
    // The filter of the resampler this process runs, learnt and checked on
    // first use; none when the resampler's doubling is not a plain filter of
    // this kind (the caller then asks the resampler itself).
    static const DoublingFilter* shared();

    // `mono` at twice its rate, each output sample on both sides of a stereo
    // frame: exactly what the resampler makes of the whole of `mono`, flushed
    // at its end, in place of what `stereo` held (for a long sound 4 ×
    // mono.size() samples; a very short one may give fewer, or none). False
    // when the resampler fails on the ends.
    bool doubleToStereo(std::span<const int16_t> mono, std::vector<int16_t>& stereo) const;

    // The furthest a tap reaches from its output's input sample.
    static constexpr int32_t kReach = 32;

private:
    DoublingFilter() = default;
    static bool learn(DoublingFilter& filter);
    void doubleInside(const int16_t* mono, size_t from, size_t to, std::vector<int16_t>& stereo) const;

    // The taps of an output on an input sample (phase 0) or between two
    // (phase 1), applied from input `at` + first on, as pairs of 16-bit taps.
    struct Phase {
        std::vector<int16_t> taps;  // an even count, zero-padded
        int32_t first = 0;
    };
    Phase phases_[2];
};

} // namespace qm::video
