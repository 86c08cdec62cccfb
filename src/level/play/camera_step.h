// The camera of the level in play, one step per world tick: it carries out
// the camera requests that scenes and the battle leave in the World, eases
// the zoom, follows the party, the selected hero or the acting fighter,
// scrolls by the pointer at the frame's edge and by the arrow keys, and holds
// the view inside the background picture.
#pragma once

#include "level/play/view_camera.h"
#include "platform/sdl/draw_types.h"

namespace qm {
struct World;
}

namespace qm::platform {
class HeldKeys;
}

namespace qm::level {

class PlayState;

// The application's view the step writes. Borrowed, none of them absent.
struct CameraView {
    platform::FPoint* scroll = nullptr;  // the picture point at the frame's top-left corner at zoom 1
    float* zoom = nullptr;
    ViewCamera* camera = nullptr;
};

// What the step reads of the application and the frame.
struct CameraInputs {
    platform::FPoint pointer{320.0f, 240.0f};  // in frame coordinates
    const platform::HeldKeys* keys = nullptr;  // none: no key is held
    float marginX = 0.0f;                      // the presentation's margins and background scale
    float marginY = 0.0f;
    float backgroundScale = 1.0f;
    bool hudShown = false;            // the HUD bar covers the frame's foot: the view may go 50 pixels lower
    bool mouseScrollBlocked = false;  // the pointer at the frame's edge does not scroll
    bool inputLocked = false;         // the arrow keys do not scroll
};

// One camera step over the World of the play state. Requests are consumed;
// missing objects (selected hero, focus, party members) skip their part. A
// view zoom that is not above 0 clamps as zoom 1.
void cameraStep(World& world, const PlayState& state, const CameraView& view, const CameraInputs& inputs);

} // namespace qm::level
