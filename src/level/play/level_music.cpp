#include "level/play/level_music.h"

#include "loaders/store/media_paths.h"
#include "rules/rows/media_rows.h"

namespace qm::level {
namespace {

// A name that cannot be a music file name is no file at all.
bool stored(AudioContext& context, std::string_view name)
{
    return paths::mp3Name(name).ok() && context.musicExists(name);
}

} // namespace

Status playMusic(LevelAudio& audio, std::span<const rows::DistrictMusicRow> districtRows, std::string_view levelName,
                 std::string_view levelMusic)
{
    if (audio.context == nullptr) return success();
    AudioContext& context = *audio.context;
    const rows::MusicCandidates candidates = rows::levelMusicRow(districtRows, levelName);
    std::string_view chosen;
    uint8_t fallbackUsed = 0;
    if (candidates.count == 2) {
        // The district's track is taken without asking whether it is stored.
        chosen = stored(context, candidates.names[0]) ? candidates.names[0] : candidates.names[1];
    } else if (stored(context, candidates.names[0])) {
        chosen = candidates.names[0];
    } else {
        if (levelMusic.empty()) return success();
        chosen = levelMusic;
        fallbackUsed = 1;
    }
    if (!paths::mp3Name(chosen)) return success();
    if (!context.loadMusic(chosen)) return success();

    if (audio.musicVoicePresent != 0) context.removeVoice(audio.musicVoice);
    QM_TRY_ASSIGN(const uint32_t voice, context.playMusic(chosen));
    // The voice is recorded first, so a failed copy of the names leaves no
    // voice that the record could not stop.
    audio.musicVoice = voice;
    audio.musicVoicePresent = 1;
    audio.firstStatus = 0;
    audio.fallbackUsed = fallbackUsed;
    audio.secondStatus = 0;
    return catchOutOfMemory([&] {
        audio.currentMusic = std::string(chosen);
        audio.levelMusic = audio.currentMusic;
        return success();
    });
}

} // namespace qm::level
