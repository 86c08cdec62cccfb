// The sound output: the default playback device fed by the program (no
// callback) with 32-bit float stereo at 44,100 frames a second. SDL's device
// thread drains what put() queues.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <span>

namespace qm::platform {

class AudioStream {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBytesPerFrame = kChannels * 4;

    // Needs the audio part running (initAudio). The device starts paused.
    // Fails with Sdl; lastError() has SDL's text.
    static Result<AudioStream> openDefaultPlayback();

    AudioStream(AudioStream&&) noexcept;
    AudioStream& operator=(AudioStream&&) noexcept;
    ~AudioStream();

    // Bytes waiting to be played; negative when it cannot be told.
    int64_t queuedBytes() const;
    int64_t queuedFrames() const;
    // Interleaved left, right samples; false when SDL refuses them.
    bool put(std::span<const float> samples);
    bool pause();
    bool resume();
    void clear();
    void close();
    bool isOpen() const;

private:
    explicit AudioStream(uint32_t device);
    uint32_t device_ = 0;
};

} // namespace qm::platform
