// The frame's sound update of the level in play: the World's requests
// (effects, music, resume and stop, spoken lines, the line fade) and its
// ambient objects turned into mixer voices, placed by their distance from
// the centre of the view. The world simulation never touches the mixer.
#pragma once

#include "level/play/level_audio.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::level {

// Where a sound at (x, y) is heard from a listener: its volume (0 to 1) and pan (±0.8).
struct Placement {
    float volume = 1.0f;
    float pan = 0.0f;
};

Placement placeSound(const AudioConfig& config, float listenerX, float listenerY, float x, float y);

// Heard at all: the volume is above 0.1.
bool audible(const Placement& placement);

// No new effect or ambient voice starts while this many effects play.
inline constexpr uint32_t kEffectVoiceLimit = 16;

// What the battle tells the music: its phase and the two flags that make the
// turn's end still the enemies' (the staging screen, enemies that just appeared).
struct BattleMusicState {
    bool active = false;
    uint8_t phase = 0;
    bool staging = false;
    bool enemiesAppeared = false;
};

BattleMusicState battleMusicState(const World& world);

// One frame of the level's sounds with the view's scroll; the listener is
// the frame's centre (scroll + (320, 240)). Nothing while the record is
// inactive. Errors: OutOfMemory (the mixer's list or the emitter map); the
// requests taken by then are lost for the frame, nothing is undone.
Status updateSounds(LevelAudio& audio, World& world, float scrollX, float scrollY);
// The same with the battle state given (tests, and a battle that keeps its own flags).
Status updateSounds(LevelAudio& audio, World& world, const BattleMusicState& battle, float scrollX, float scrollY);

} // namespace qm::level
