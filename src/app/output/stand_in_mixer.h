// The mixer until the audio subsystem brings its own: the start state of the
// output (rate 44,100, next voice 1, volumes 1.0, group mutes) and a voice
// list that mixes to silence, so that the stream and the dump are fed.
#pragma once

#include "audio/mixer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qm::app {

class StandInMixer final : public audio::Mixer {
public:
    uint32_t rate = audio::kOutputRate;
    uint32_t nextVoice = 1;
    float masterVolume = 1.0f;
    std::array<float, 3> groupVolumes{1.0f, 1.0f, 1.0f};
    std::array<bool, 3> groupMuted{false, false, false};

    // Sound effects off: the effects and voice groups are muted for the run.
    void muteEffects();

    void mix(std::span<float> out) override;
    Result<uint32_t> play(audio::VoiceGroup group, const audio::Sound& sound, bool loop, float volume, float pan) override;
    bool hasVoice(uint32_t id) const override;
    void removeVoice(uint32_t id) override;
    void removeGroup(audio::VoiceGroup group) override;
    float& groupVolume(audio::VoiceGroup group) override { return groupVolumes[static_cast<size_t>(group)]; }
    void clearVoices();

private:
    struct Voice {
        uint32_t id;
        audio::VoiceGroup group;
    };
    std::vector<Voice> voices_;
};

} // namespace qm::app
