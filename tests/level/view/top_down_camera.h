// A camera straight above the floor for the view's drawing tests: a world
// point (x, y) at height 0 lands on the picture point (x, y).
#pragma once

#include "core/world/camera.h"

namespace qm::testing {

inline Camera topDownCamera()
{
    Camera camera;
    camera.on = 1;
    camera.scale = 1.0f;
    camera.eye = {0.0f, 1.0f, 0.0f};
    camera.forward = {0.0f, -1.0f, 0.0f};
    camera.right = {1.0f, 0.0f, 0.0f};
    camera.up = {0.0f, 0.0f, -1.0f};
    camera.focalX = 1.0f;
    camera.focalY = 1.0f;
    return camera;
}

} // namespace qm::testing
