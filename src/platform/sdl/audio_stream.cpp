/*
 * Plays sound by pushing samples into SDL's own queue on the default playback device. One object
 * owns one device id, and 0 means no device: a move leaves 0 behind, and no SDL call is made with
 * it. After openDefaultPlayback() the caller queues samples with put() and needs resume() before
 * they are heard.
 */
#include "platform/sdl/audio_stream.h"

#include <SDL.h>

#include <climits>
#include <utility>

namespace qm::platform {

AudioStream::AudioStream(uint32_t device) : device_(device) {}
AudioStream::AudioStream(AudioStream&& other) noexcept : device_(std::exchange(other.device_, 0)) {}

AudioStream& AudioStream::operator=(AudioStream&& other) noexcept
{
    // Without this test a self-move would close the device and leave the object with 0.
    if (this != &other) {
        close();
        device_ = std::exchange(other.device_, 0);
    }
    return *this;
}

AudioStream::~AudioStream() { close(); }

Result<AudioStream> AudioStream::openDefaultPlayback()
{
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kRate;
    want.format = AUDIO_F32LSB;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = nullptr; // queued by the program
    SDL_AudioSpec have;
    // SDL converts to whatever the device wants, so the queue is always ours.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return Error::Sdl;
    return AudioStream(device);
}

int64_t AudioStream::queuedBytes() const
{
    if (device_ == 0) return -1;
    return static_cast<int64_t>(SDL_GetQueuedAudioSize(device_));
}

int64_t AudioStream::queuedFrames() const
{
    const int64_t bytes = queuedBytes();
    // A frame is 2 × 4 = 8 bytes, so 4,096 queued bytes are 512 frames. The -1 passes undivided,
    // since -1 / 8 gives 0 and would read as an empty queue.
    return bytes < 0 ? bytes : bytes / kBytesPerFrame;
}

bool AudioStream::put(std::span<const float> samples)
{
    if (device_ == 0) return false;
    if (samples.empty()) return true;
    // SDL takes the length in 32 bits, and the cast below would silently cut a longer one.
    if (samples.size_bytes() > UINT32_MAX) return false;
    return SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes())) == 0;
}

bool AudioStream::pause()
{
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 1);
    return true;
}

bool AudioStream::resume()
{
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioStream::clear()
{
    if (device_ != 0) SDL_ClearQueuedAudio(device_);
}

void AudioStream::close()
{
    // The id becomes 0 here, so a second close() or the destructor does nothing.
    if (device_ != 0) SDL_CloseAudioDevice(std::exchange(device_, 0));
}

bool AudioStream::isOpen() const { return device_ != 0; }

} // namespace qm::platform
