// The engine's mixer: a flat list of voices mixed in 32-bit floats with
// linear resampling, per-voice volume and pan, group volumes and mutes and a
// master volume, clipped hard to [-1, 1] once at the end. Main thread only;
// no lock. The list's memory comes from the resource given at construction.
#pragma once

#include "audio/mixer.h"

#include <array>
#include <memory_resource>
#include <span>
#include <vector>

namespace qm::audio {

class SoftwareMixer final : public Mixer {
public:
    explicit SoftwareMixer(std::pmr::memory_resource& memory = *std::pmr::new_delete_resource()) : voices_(&memory) {}

    uint32_t outputRate = kOutputRate;
    uint32_t nextId = 1;  // wraps at 2^32
    float masterVolume = 1.0f;  // the console's mute sets 0
    std::array<float, kVoiceGroups> groupVolumes{1.0f, 1.0f, 1.0f};
    std::array<bool, kVoiceGroups> groupMuted{false, false, false};

    // Sound effects off: the effects and speech groups are muted; music plays on.
    void muteEffects();

    void mix(std::span<float> out) override;
    Result<uint32_t> play(VoiceGroup group, const Sound& sound, bool loop, float volume, float pan) override;
    bool hasVoice(uint32_t id) const override;
    Voice* findVoice(uint32_t id) override;
    uint32_t groupVoiceCount(VoiceGroup group) const override;
    void removeVoice(uint32_t id) override;
    void removeGroup(VoiceGroup group) override;
    float& groupVolume(VoiceGroup group) override { return groupVolumes[static_cast<size_t>(group) % kVoiceGroups]; }

    std::span<const Voice> voices() const { return voices_; }
    // Drops every voice and gives the list's memory back (teardown: before the clips go).
    void clearVoices();

private:
    void removeAt(size_t index);
    // Adds the voice's sound to out; false when it ended (the caller removes it).
    bool mixVoice(Voice& voice, std::span<float> out) const;

    std::pmr::vector<Voice> voices_;
};

} // namespace qm::audio
