/*
 * Builds a level's audio record from the application's context and takes its voices back out of
 * the mixer. Both removal functions do without a mixer and still clear their bookkeeping.
 */
#include "level/play/level_audio.h"

namespace qm::level {

LevelAudio makeLevelAudio(const AudioContext& context)
{
    LevelAudio audio;
    audio.context = context;
    audio.active = context.enabled && context.usable();
    return audio;
}

void stopSounds(LevelAudio& audio)
{
    if (audio.context.mixer != nullptr) {
        for (const auto& [object, emitter] : audio.emitterVoices) audio.context.mixer->removeVoice(emitter.voice);
        if (audio.musicVoice) audio.context.mixer->removeVoice(*audio.musicVoice);
    }
    audio.emitterVoices = {};
}

void stopVoice(LevelAudio& audio, std::optional<uint32_t>& voice)
{
    if (voice && audio.context.mixer != nullptr) audio.context.mixer->removeVoice(*voice);
    // Forgetting the id makes a second call remove nothing.
    voice.reset();
}

} // namespace qm::level
