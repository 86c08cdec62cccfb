// What the screens and the frame loop share of the view: the camera and the
// pointer in the 640 × 480 frame, the hud debug layer, and the frames of the
// picture the viewer shows with their play and its entries.
#pragma once

#include "platform/sdl/draw_types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qm::ui {

// Where the pointer stands until the first motion: the frame's centre.
inline constexpr platform::FPoint kStartPointer{320.0f, 240.0f};

struct ViewState {
    platform::FPoint scroll;
    platform::FPoint pointer = kStartPointer;
    float zoom = 1.0f;
    uint8_t gridMode = 0; // battle grid display, 0 to 2
    // The hud debug layer (F1): the developer overlays of the play view and
    // the viewer's header lines. The level view gets its copy every frame.
    uint8_t hudLayer = 0;
};

struct ViewerFrames {
    bool animation = false;
    uint64_t animationMs = 0;
    uint32_t frameCount = 0;
    uint32_t currentFrame = 0;
    // The viewer's entries, as the status lines name them; empty without a viewer.
    std::span<const std::string> entryNames;
    size_t currentEntry = 0;
};

} // namespace qm::ui
