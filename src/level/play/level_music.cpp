#include "level/play/level_music.h"

#include "loaders/store/media_paths.h"
#include "rules/rows/media_rows.h"

namespace qm::level {
namespace {

constexpr std::string_view kMusicExtension = ".mp3";

// A name that cannot be a music file name is no file at all; asking the size
// loads nothing.
bool stored(audio::SoundCache& cache, std::string_view name)
{
    const Result<std::string> file = paths::mp3Name(name);
    return file.ok() && cache.size(audio::SoundCollection::Voices, *file).has_value();
}

} // namespace

Status playMusic(LevelAudio& audio, std::span<const rows::DistrictMusicRow> districtRows, std::string_view levelName,
                 std::string_view levelMusic)
{
    if (!audio.context.usable()) return success();
    audio::SoundCache& cache = *audio.context.cache;
    const rows::MusicCandidates candidates = rows::levelMusicRow(districtRows, levelName);
    std::string_view chosen;
    bool ownMusic = false;
    if (candidates.count == 2) {
        // The district's track is taken without asking whether it is stored.
        chosen = stored(cache, candidates.names[0]) ? candidates.names[0] : candidates.names[1];
    } else if (stored(cache, candidates.names[0])) {
        chosen = candidates.names[0];
    } else {
        if (levelMusic.empty()) return success();
        chosen = levelMusic;
        ownMusic = true;
    }
    if (!paths::mp3Name(chosen)) return success();
    const audio::Sound* clip = cache.get(audio::SoundCollection::Voices, chosen, kMusicExtension);
    if (clip == nullptr) return success();

    stopVoice(audio, audio.musicVoice);
    QM_TRY_ASSIGN(const uint32_t voice, audio.context.mixer->play(audio::VoiceGroup::Music, *clip, true, 1.0f, 0.0f));
    // The voice is recorded first, so a failed copy of the names leaves no
    // voice that the record could not stop.
    audio.musicVoice = voice;
    audio.firstStatus = 0;
    audio.secondStatus = 0;
    audio.enemyVariantAllowed = ownMusic;
    audio.enemyVariantPlaying = false;
    audio.musicOnce = false;
    audio.stopPending = false;
    return catchOutOfMemory([&] {
        audio.currentMusic = std::string(chosen);
        audio.levelMusic = audio.currentMusic;
        return success();
    });
}

} // namespace qm::level
