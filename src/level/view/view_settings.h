// Keeps the play state's switches in step with the App's view options, right
// before each frame's level view, and rebuilds the level layers when their
// scale or the view size changed.
#pragma once

#include "level/play/play_state.h"
#include "level/view/view_options.h"
#include "level/play/view_seams.h"

#include <cstdint>

namespace qm::view {

// What the view reads of the App.
struct ViewSettings {
    uint32_t renderScale = 1;  // the App's, 1 to 4
    // The frame's presentation values (present::marginX, marginY, backgroundScale).
    float marginX = 0.0f;
    float marginY = 0.0f;
    float backgroundScale = 1.0f;
    float zoom = 1.0f;  // the camera's
    ViewOptions options;
    bool shadows = true;
    bool debugOverlays = false;
    SpriteTextures* spriteTextures = nullptr;
    ImageTextures* imageTextures = nullptr;
    level::ViewEffects* effects = nullptr;  // none: no effects and no floating texts
    bool inventoryOpen = false;
    bool menuOpen = false;
    bool keypadOpen = false;  // in play, an area keypad is up
};

// The render scale of the level layers: the render scale, raised by the
// camera zoom (up to 4) from render scale 2 on; at 1 the layers stay at 1.
uint32_t layerScale(uint32_t renderScale, float zoom, float backgroundScale);

// Copies the options into the play state and, when its layers exist and their
// scale or the view's size changed, remakes them through its layer pass. A
// failed remake warns "actor layer ×<scale>: <error>" and falls back to scale
// 1 at 640 × 480.
void syncSettings(const ViewSettings& app, level::PlayState& state);

} // namespace qm::view
