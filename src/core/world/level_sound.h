// The sound, music and video requests a level queues for the mixer and the
// player; the world simulation and the application shell drain them.
#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <vector>

namespace qm {

struct Object;

struct SoundRequest {
    std::string_view name;  // in the World's string arena
    float x = 0.0f;         // where on the 640 x 480 screen the sound comes from
    float y = 0.0f;
    uint8_t positional = 0;  // 1: x and y set the volume and pan
    uint8_t loop = 0;        // 1: the effect loops until its voice is removed
};

// An object that carries an ambient sound, as the frame's sound update found
// it: rebuilt from the objects list every frame.
struct SoundEmitter {
    const Object* object = nullptr;
    std::string_view sound;
    float x = 0.0f;  // where on the level picture the sound comes from
    float y = 0.0f;
    uint8_t active = 0;  // enabled and not deleted
};

// A sound that waits `countdown` ticks before it joins the queue (group 0).
struct DelayedSound {
    std::string_view name;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t positional = 0;
    uint32_t countdown = 0;
};

struct MusicRequest {
    std::string_view name;
    uint8_t playOnce = 0;
};

struct VideoRequest {
    std::string_view name;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t doubleHeight = 0;
    uint8_t shown = 0;  // marked when the level is shown
};

struct LevelSound {
    explicit LevelSound(std::pmr::memory_resource& allocator)
        : delayed(&allocator), sounds(&allocator), music(&allocator), videos(&allocator), emitters(&allocator)
    {
    }

    std::pmr::vector<DelayedSound> delayed;
    std::pmr::vector<SoundRequest> sounds;
    std::pmr::vector<MusicRequest> music;
    std::pmr::vector<VideoRequest> videos;
    std::pmr::vector<SoundEmitter> emitters;
};

} // namespace qm
