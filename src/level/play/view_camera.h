// The application's camera between steps: where the zoom is heading and how
// fast, the scripted move and the eased pan. The zoom itself and the scroll
// are the view's; the camera step writes them.
#pragma once

namespace qm::level {

// The camera's eased move between two level-picture points.
struct CameraMove {
    float startX = 0.0f;
    float startY = 0.0f;
    float targetX = 0.0f;
    float targetY = 0.0f;
    float progress = 0.0f;
    float speed = 0.0f;  // progress per step
    bool active = false;
};

// The battle's pan to a newly selected fighter, eased by a quarter sine.
struct CameraPan {
    float fromX = 0.0f;
    float fromY = 0.0f;
    float toX = 0.0f;
    float toY = 0.0f;
    float progress = 0.0f;
    bool active = false;
};

// The application's camera state that every entry resets.
struct ViewCamera {
    float zoomTarget = 1.0f;
    float zoomSpeed = 0.0f;  // zoom units per step
    CameraMove move;
    CameraPan pan;
};

} // namespace qm::level
