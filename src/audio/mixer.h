// The software mixer and the sound cache as the rest of the program uses
// them: voices started by id, mixed into interleaved stereo buffers, and
// sounds looked up by collection and name.
#pragma once

#include "audio/sound.h"
#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::audio {

inline constexpr uint32_t kOutputRate = 44'100;

// A speech voice is exclusive: starting one removes every other.
enum class VoiceGroup : uint8_t { Effects = 0, Music = 1, Speech = 2 };
inline constexpr size_t kVoiceGroups = 3;

// One playing sound. Its owner finds it again by id to change its volume or
// pan, or to clear its loop flag so that it ends with its current pass.
struct Voice {
    const Sound* clip = nullptr;  // outlives the voice
    double position = 0.0;        // in source frames
    uint32_t id = 0;
    float volume = 1.0f;
    float pan = 0.0f;  // -1 full left, +1 full right
    uint8_t loop = 0;
    VoiceGroup group = VoiceGroup::Effects;
};

class Mixer {
public:
    virtual ~Mixer() = default;
    // Interleaved stereo frames: out.size() / 2 frames, the buffer cleared
    // first; voices that end are removed. Never fails, never allocates.
    virtual void mix(std::span<float> out) = 0;
    // A new voice at position 0. The id is used up even when the list cannot
    // grow (OutOfMemory); a speech voice removes the other speech voices first.
    virtual Result<uint32_t> play(VoiceGroup group, const Sound& sound, bool loop, float volume, float pan) = 0;
    virtual bool hasVoice(uint32_t id) const = 0;
    // The voice of the id while it plays; none once it has ended. Valid until
    // the next mix, play or removal.
    virtual Voice* findVoice(uint32_t id) = 0;
    virtual uint32_t groupVoiceCount(VoiceGroup group) const = 0;
    // The last voice takes the removed one's place; an id no longer there is skipped.
    virtual void removeVoice(uint32_t id) = 0;
    virtual void removeGroup(VoiceGroup group) = 0;
    // The group's volume, 0 to 1; the options menu writes through it.
    virtual float& groupVolume(VoiceGroup group) = 0;
};

// Where a sound is looked for: effects and interface sounds, or the
// collection of music tracks and spoken lines.
enum class SoundCollection : uint8_t { Effects = 0, Voices = 1 };

class SoundCache {
public:
    virtual ~SoundCache() = default;
    // The sound of the name, or of the name with the extension, loaded on
    // first use and kept to the end of the run; none when absent, refused or
    // undecodable (warned about once per collection, name and extension).
    virtual const Sound* get(SoundCollection collection, std::string_view name, std::string_view extension) = 0;
    // The stored size of the name exactly as given, without loading it; none
    // when the source lacks it or the name is refused.
    virtual std::optional<uint32_t> size(SoundCollection collection, std::string_view name) = 0;
};

} // namespace qm::audio
