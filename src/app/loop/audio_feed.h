// Keeping the audio stream fed: each pass mixes in chunks of at most 1,024
// frames until the stream holds max(60 ms, two frame periods). A capture run
// (--mix-dump) opens no device and mixes exactly 1/30 s per pass into the dump.
#pragma once

#include "audio/mixer.h"
#include "app/loop/loop_platform.h"
#include "platform/result.h"

#include <cstdint>
#include <vector>

namespace qm::app {

inline constexpr uint32_t kMaxChunkFrames = 1024;
inline constexpr uint32_t kUnpacedTargetFrames = 2646;
inline constexpr uint32_t kDumpFramesPerPass = 1470;
inline constexpr uint32_t kBytesPerFrame = 8;

// Frames the stream should hold at the pass's rate (0: unlimited).
uint32_t audioTargetFrames(uint32_t rate);

// Tops the stream up to the target; a failed queue query or put ends the feed
// for this pass. Returns the frames mixed.
uint32_t feedAudio(AudioStream& stream, audio::Mixer& mixer, uint32_t rate);

// The mixed sound of a capture run: interleaved left and right samples.
using MixDump = std::vector<float>;

// Appends one pass of sound (1,470 frames); OutOfMemory when the list cannot grow.
Status appendMixDump(MixDump& dump, audio::Mixer& mixer);

// Where a pass's sound goes. The dump and the device never both take it:
// mixing advances every voice, so two consumers would each hear pieces.
enum class AudioSink : uint8_t { None, Stream, Dump };

AudioSink chooseAudioSink(bool haveDump, bool audioLive);

} // namespace qm::app
