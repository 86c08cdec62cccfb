// The level's 3D camera as the renderer, the HUD, the input and the effects
// read it. All zero means off: the level is drawn in the fixed 30-degree view.
// The level set-up fills it once, from the level object's variables.
#pragma once

#include <array>
#include <cstdint>

namespace qm {

struct Camera {
    std::array<float, 3> eye{};      // in the camera's space (height second)
    std::array<float, 3> forward{};  // unit vector from the eye toward the target
    std::array<float, 3> right{};
    std::array<float, 3> up{};       // right x forward
    float focalX = 0.0f;             // pixels of the background picture
    float focalY = 0.0f;             // focalX over the aspect ratio
    std::array<float, 2> centre{};   // half the background picture's size
    float scale = 0.0f;              // world units into the camera's space
    float floorZ = 0.0f;
    uint8_t on = 0;                  // 1: the perspective camera is in use
};

} // namespace qm
