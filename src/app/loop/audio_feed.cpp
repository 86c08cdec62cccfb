/*
 * Turns the pass rate into a queue depth and tops the device stream up to it, or appends a fixed
 * slice of sound to a capture buffer. Both paths advance the same mixer, so a pass uses only the
 * one that chooseAudioSink picks.
 */
#include "app/loop/audio_feed.h"

#include "platform/checked.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

namespace qm::app {

uint32_t audioTargetFrames(uint32_t rate)
{
    if (rate == 0) return kUnpacedTargetFrames;
    // Integer division drops fractions: rate 30 gives 2 * 33 = 66 ms, while rate 60 gives 32 and
    // is raised to 60.
    const uint64_t milliseconds = std::max<uint64_t>(60, 2 * (1000 / rate));
    return static_cast<uint32_t>(milliseconds * audio::kOutputRate / 1000);
}

uint32_t feedAudio(AudioStream& stream, audio::Mixer& mixer, uint32_t rate)
{
    const uint32_t target = audioTargetFrames(rate);
    std::array<float, 2 * kMaxChunkFrames> chunk;
    uint32_t mixed = 0;
    for (;;) {
        // The queue is read again before each chunk, so frames played meanwhile are made up in the
        // same pass.
        const int64_t queuedBytes = stream.queuedBytes();
        if (queuedBytes < 0) break;
        const uint64_t queued = static_cast<uint64_t>(queuedBytes) / kBytesPerFrame;
        if (queued >= target) break;
        const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(target - queued, kMaxChunkFrames));
        const std::span<float> samples(chunk.data(), size_t{frames} * 2);
        mixer.mix(samples);
        // Counted before the put, because the mixer has advanced even if the stream refuses the
        // chunk.
        mixed += frames;
        if (!stream.put(samples)) break;
    }
    return mixed;
}

Status appendMixDump(MixDump& dump, audio::Mixer& mixer)
{
    constexpr size_t kSamples = size_t{kDumpFramesPerPass} * 2;
    const auto length = checked::add(dump.size(), kSamples);
    if (!length || *length > dump.max_size()) return Error::OutOfMemory;
    QM_TRY(catchOutOfMemory([&]() -> Status {
        if (*length > dump.capacity()) {
            // Grows by half again plus a little, so a long run appends in amortised constant time.
            const auto capacity = checked::add(*length, *length / 2 + 32);
            if (!capacity || *capacity > dump.max_size()) return Error::OutOfMemory;
            dump.reserve(*capacity);
        }
        dump.resize(*length);
        return success();
    }));
    // The span covers just the tail that resize added; earlier passes stay untouched.
    mixer.mix(std::span<float>(dump.data() + (*length - kSamples), kSamples));
    return success();
}

AudioSink chooseAudioSink(bool haveDump, bool audioLive)
{
    if (haveDump) return AudioSink::Dump;
    return audioLive ? AudioSink::Stream : AudioSink::None;
}

} // namespace qm::app
