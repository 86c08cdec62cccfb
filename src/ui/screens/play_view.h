// The play view: the level drawn into the whole presentation target, through
// a zoom target while the view is enlarged, then the 640 × 480 interface
// viewport set for what the interface draws over it. Without the interface
// resources nothing of the HUD, the hints or the pointer is drawn.
#pragma once

#include "level/play/play_state.h"
#include "level/view/view_settings.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "rules/rows/row_types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace qm::ui {

// What one frame of the play view reads of the application.
struct PlayViewFrame {
    view::ViewSettings settings; // its zoom, margins and background scale give the level zoom
    platform::FPoint scroll;
    platform::FPoint viewOffset; // the World's
    platform::FPoint pointer;    // in the 640 × 480 frame
    uint32_t renderScale = 1;
    bool itemTargetMode = false; // a tile is being picked for an item
    bool pointerCaptured = false; // the interface holds the pointer
    // The level's post-processing chain, applied to the level picture
    // through the kept texture; nothing while either is missing.
    std::span<const rows::PostStep> postSteps;
    std::optional<platform::Texture>* postTexture = nullptr;
};

// The level zoom: the camera's zoom times the background's enlargement. The
// zoom target is used only while it passes 1 by more than 0.001.
float levelZoom(const view::ViewSettings& settings);
bool zoomed(float zoom);

// The zoom target's pixels per frame pixel: the render scale, raised towards
// the zoom (at most 4) from render scale 2 on.
uint32_t zoomTargetScale(uint32_t renderScale, float zoom);

// The part of the zoom target copied onto the whole presentation target:
// centred on the frame centre, 1/zoom of the view, in the target's pixels.
platform::FRect compositeSource(float zoom, uint32_t targetScale, float marginX, float marginY);

// The pointer moved into the coordinates of the whole zoomed level picture.
platform::FPoint levelPointer(platform::FPoint pointer, float zoom, float marginX, float marginY);

// The world-picture point at the top-left corner of the level drawn for a scroll.
platform::FPoint levelOrigin(platform::FPoint scroll, float marginX, float marginY);

// The world-picture point under a frame point: the exact inverse of where
// drawPlayView puts the level for that scroll, zoom and margins.
platform::FPoint worldPoint(platform::FPoint frame, platform::FPoint scroll, float zoom, float marginX, float marginY);

// What is drawn over the level inside its (zoomed) picture, before it is
// composed: given the view origin and the pointer in the level target.
using OverLevel = std::function<Status(platform::FPoint origin, platform::FPoint pointer)>;

// Draws the play view into the renderer's current target, using and keeping
// `zoomTarget` (made or remade at the size it needs). Errors: Sdl (logged),
// view::drawLevel's and those of `overLevel`.
Status drawPlayView(platform::Renderer& renderer, level::PlayState& state, const PlayViewFrame& frame,
                    std::optional<platform::Texture>& zoomTarget, const OverLevel& overLevel = {});

} // namespace qm::ui
