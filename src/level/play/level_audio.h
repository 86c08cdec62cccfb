// The level's sounds in the mixer (`LevelAudio`) and the application's audio
// as a level sees it (`AudioContext`): the mixer, the sound cache with its
// source's size probe, and the placement tunables. A play state makes its
// record from the context at every level entry; the frame's sound update
// turns the World's requests into voices through it.
#pragma once

#include "audio/mixer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace qm {
struct Object;
}

namespace qm::level {

// How loud and where a positional sound is heard, by its distance from the
// frame's centre; the rules' tunables, read once at start-up.
struct AudioConfig {
    float volumeStart = 320.0f;      // "sound_volume_start": full volume up to here (pixels)
    float volumeFalloff = 0.004f;    // "sound_volume_falloff": volume lost per pixel beyond it
    float panStart = 320.0f;         // "sound_pan_start": centred up to here (pixels)
    float panFactor = 0.0008f;       // "sound_pan_factor": pan per pixel beyond it
    bool dialogSoundControl = true;  // "dialog_sound_control": spoken lines play and pace the dialog
};

// The application's audio, borrowed by every play state; it outlives them.
struct AudioContext {
    audio::Mixer* mixer = nullptr;
    audio::SoundCache* cache = nullptr;
    AudioConfig config;
    bool enabled = false;  // the sound source was set up: levels play sounds

    bool usable() const { return mixer != nullptr && cache != nullptr; }
};

// A looping ambient voice of a sounding object, and the quiet frames it has left.
struct EmitterVoice {
    uint32_t voice = 0;
    uint8_t fade = 0;
};

inline constexpr uint8_t kEmitterFadeFrames = 3;

struct LevelAudio {
    AudioContext context;  // a copy: the mixer, the cache and the placement
    std::unordered_map<const Object*, EmitterVoice> emitterVoices;
    std::string currentMusic;   // empty: none, or the enemies' variant plays
    std::string levelMusic;     // the level's own track
    std::string previousMusic;  // what a resume goes back to
    uint64_t stopDeadline = 0;  // world tick
    std::optional<uint64_t> lineFadeStart;
    std::optional<uint32_t> musicVoice;
    std::optional<uint32_t> lineVoice;
    bool musicOnce = false;
    // The level's track came from its own classic music name, not from a
    // rules row: only then does the enemies' turn swap in its variant.
    bool enemyVariantAllowed = false;
    bool enemyVariantPlaying = false;
    bool stopPending = false;
    bool active = false;  // nothing is updated while clear
    uint8_t firstStatus = 0;
    uint8_t secondStatus = 0;
};

// A fresh record for a level entry: the context copied, active when it is enabled.
LevelAudio makeLevelAudio(const AudioContext& context);

// Removes every emitter's looping voice and the music voice from the mixer;
// the record keeps its names and flags.
void stopSounds(LevelAudio& audio);

// Removes the voice of the id when it still plays.
void stopVoice(LevelAudio& audio, std::optional<uint32_t>& voice);

} // namespace qm::level
