#include "level/play/level_audio.h"

namespace qm::level {

void stopSounds(LevelAudio& audio)
{
    if (audio.context != nullptr) {
        for (const auto& [key, voice] : audio.loopingVoices) audio.context->removeVoice(voice);
        if (audio.musicVoicePresent != 0) audio.context->removeVoice(audio.musicVoice);
    }
    audio.loopingVoices = {};
}

} // namespace qm::level
