/*
 * Finds, loads and plays a level's music through the sound source, cache and mixer. The existence
 * check asks the source only, while loading and playing go through the cache.
 */
#include "app/startup/audio_seam.h"

#include "loaders/store/media_paths.h"

namespace qm::app {
namespace {

constexpr std::string_view kMusicExtension = ".mp3";

} // namespace

bool AppAudioContext::musicExists(std::string_view name)
{
    if (source_ == nullptr) return false;
    const Result<std::string> file = paths::mp3Name(name);
    // Music lives among the voices; asking the size loads nothing.
    return file.ok() && source_->size(true, *file).has_value();
}

bool AppAudioContext::loadMusic(std::string_view name) { return cache_.get(name, kMusicExtension) != nullptr; }

Result<uint32_t> AppAudioContext::playMusic(std::string_view name)
{
    const audio::Sound* music = cache_.get(name, kMusicExtension);
    if (music == nullptr) return Error::NotFound;
    // Looped, at full volume and centred; the returned id is what removeVoice takes.
    return mixer_.play(audio::VoiceGroup::Music, *music, true, 1.0f, 0.0f);
}

} // namespace qm::app
