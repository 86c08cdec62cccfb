// The level's sounds in the mixer (`LevelAudio`) and the application's audio
// as the level sees it (`AudioContext`): the music files it has, the sound
// cache and the mixer's voice list. The application fills the context from
// its mixer and sound cache.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm::level {

class AudioContext {
public:
    virtual ~AudioContext() = default;
    // Whether the music file (name + ".mp3") is stored, asked of the sound
    // source's size without loading the sound.
    virtual bool musicExists(std::string_view name) = 0;
    // Loads the music of the name with ".mp3" into the sound cache (once);
    // false when it is absent or does not decode.
    virtual bool loadMusic(std::string_view name) = 0;
    // The loaded music as a looping voice of the music group at volume 1,
    // pan 0: its id. Errors: the mixer's (OutOfMemory), NotFound when the
    // music was never loaded.
    virtual Result<uint32_t> playMusic(std::string_view name) = 0;
    // Removes the voice of the id from the mixer's list; an id no longer
    // there is skipped.
    virtual void removeVoice(uint32_t id) = 0;
};

struct LevelAudio {
    AudioContext* context = nullptr;
    // The sounding object's key -> the voice id of its looping sound.
    std::unordered_map<uint64_t, uint32_t> loopingVoices;
    std::string currentMusic;
    std::string levelMusic;
    uint32_t musicVoice = 0;
    uint8_t musicVoicePresent = 0;
    uint8_t firstStatus = 0;
    uint8_t secondStatus = 0;
    uint8_t fallbackUsed = 0;
};

// Removes every looping voice and the music voice from the mixer; the record
// keeps its names and flags.
void stopSounds(LevelAudio& audio);

} // namespace qm::level
