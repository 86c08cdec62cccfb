// The application's audio as a level sees it: music looked up in the sound
// source and the sound cache, played and stopped in the mixer.
#pragma once

#include "audio/mixer.h"
#include "level/play/level_audio.h"
#include "loaders/sound/sound_source.h"

namespace qm::app {

class AppAudioContext final : public level::AudioContext {
public:
    // The source may be absent (no music is ever stored then); all three are
    // borrowed and outlive the context.
    AppAudioContext(audio::Mixer& mixer, audio::SoundCache& cache, sound::SoundAssetSource* source)
        : mixer_(mixer), cache_(cache), source_(source)
    {
    }

    bool musicExists(std::string_view name) override;
    bool loadMusic(std::string_view name) override;
    Result<uint32_t> playMusic(std::string_view name) override;
    void removeVoice(uint32_t id) override { mixer_.removeVoice(id); }

private:
    audio::Mixer& mixer_;
    audio::SoundCache& cache_;
    sound::SoundAssetSource* source_;
};

} // namespace qm::app
