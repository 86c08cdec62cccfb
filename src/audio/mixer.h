// The software mixer and the sound cache as the shell uses them: mixing into
// a buffer, looping music voices, and sounds looked up by name.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::audio {

inline constexpr uint32_t kOutputRate = 44'100;

enum class VoiceGroup : uint8_t { Effects = 0, Music = 1, Voice = 2 };

// A loaded sound, owned by the cache.
struct Sound;

class Mixer {
public:
    virtual ~Mixer() = default;
    // Interleaved stereo frames: out.size() / 2 frames, the buffer cleared first.
    virtual void mix(std::span<float> out) = 0;
    virtual Result<uint32_t> play(VoiceGroup group, const Sound& sound, bool loop, float volume, float pan) = 0;
    virtual bool hasVoice(uint32_t id) const = 0;
    virtual void removeVoice(uint32_t id) = 0;
    virtual void removeGroup(VoiceGroup group) = 0;
    // The group's volume, 0 to 1; the options menu writes through it.
    virtual float& groupVolume(VoiceGroup group) = 0;
};

class SoundCache {
public:
    virtual ~SoundCache() = default;
    // The sound of the name with the extension, loaded on first use; none when absent.
    virtual const Sound* get(std::string_view name, std::string_view extension) = 0;
};

} // namespace qm::audio
