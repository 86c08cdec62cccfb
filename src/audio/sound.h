// A decoded sound in memory as the mixer plays it (`Sound`): 16-bit samples,
// interleaved when stereo. The sound cache owns the effects, music and
// spoken lines; the cutscene player owns a film's sound track.
#pragma once

#include "loaders/sound/sound_decode.h"

#include <cstdint>
#include <vector>

namespace qm::audio {

struct Sound {
    std::vector<int16_t> samples;  // channels × frames values
    uint32_t channels = 0;         // 1 or 2; anything else has no whole frame
    uint32_t rate = 0;             // frames per second; 0 never plays

    Sound() = default;
    Sound(std::vector<int16_t> samples, uint32_t channels, uint32_t rate)
        : samples(std::move(samples)), channels(channels), rate(rate)
    {
    }
    // Takes the decoder's samples over without copying them.
    explicit Sound(sound::DecodedSound&& decoded)
        : samples(std::move(decoded.samples)), channels(decoded.channels), rate(decoded.rate)
    {
    }

    uint64_t sampleCount() const { return samples.size(); }
    // Whole frames only: a mono or stereo sound's frame count, 0 for any other channel count.
    uint64_t frameCount() const { return channels == 1 || channels == 2 ? samples.size() / channels : 0; }
};

} // namespace qm::audio
