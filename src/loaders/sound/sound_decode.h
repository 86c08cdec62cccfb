// Decoding of the classic game's sounds held in memory: WAV (data that begins
// with "RIFF") or MPEG audio, always to interleaved signed 16-bit samples.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace qm::sound {

struct DecodedSound {
    std::vector<int16_t> samples;  // interleaved; empty when the sound has no frames
    uint32_t channels = 0;         // 1 or 2
    uint32_t rate = 0;             // frames per second, never 0

    uint64_t count() const { return samples.size(); }
    uint64_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// The most samples one sound may decode to (512 MiB of 16-bit samples, about
// 50 minutes of stereo at 44,100 Hz). A sound beyond it is refused as a failed
// allocation would be, so damaged data can never make a decoder grow without bound.
inline constexpr uint64_t kMaxSamples = uint64_t{1} << 28;

// Up to 3 bytes, undecodable data or a sample rate of 0: BadAudio. More than
// two channels: UnsupportedChannels. Too many samples: OutOfMemory.
Result<DecodedSound> decode(std::span<const uint8_t> bytes);

} // namespace qm::sound
