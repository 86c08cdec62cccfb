/*
 * Keeps a list of voices without producing sound: play hands out ids and records them, and mix
 * writes only zeros. Voices leave the list by removal or clearing, not by reaching their end.
 */
#include "app/output/stand_in_mixer.h"

#include <algorithm>

namespace qm::app {

void StandInMixer::muteEffects()
{
    groupMuted[static_cast<size_t>(audio::VoiceGroup::Effects)] = true;
    groupMuted[static_cast<size_t>(audio::VoiceGroup::Voice)] = true;
}

void StandInMixer::mix(std::span<float> out) { std::fill(out.begin(), out.end(), 0.0f); }

Result<uint32_t> StandInMixer::play(audio::VoiceGroup group, const audio::Sound&, bool, float, float)
{
    // A voice line replaces the one before it.
    if (group == audio::VoiceGroup::Voice) removeGroup(audio::VoiceGroup::Voice);
    // Ids count up from 1 and are not reused when a voice is removed.
    const uint32_t id = nextVoice++;
    voices_.push_back(Voice{id, group});
    return id;
}

bool StandInMixer::hasVoice(uint32_t id) const
{
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

// The last voice moves into the freed place, as the mixer's list does.
void StandInMixer::removeVoice(uint32_t id)
{
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id != id) continue;
        voices_[i] = voices_.back();
        voices_.pop_back();
        return;
    }
}

void StandInMixer::removeGroup(audio::VoiceGroup group)
{
    // The index stays put after a removal, because the voice moved in is still unchecked. With
    // Voice, Music, Voice, the first place is emptied twice before Music settles there.
    for (size_t i = 0; i < voices_.size();) {
        if (voices_[i].group == group) {
            voices_[i] = voices_.back();
            voices_.pop_back();
        } else {
            ++i;
        }
    }
}

void StandInMixer::clearVoices()
{
    voices_.clear();
    voices_.shrink_to_fit();
}

} // namespace qm::app
