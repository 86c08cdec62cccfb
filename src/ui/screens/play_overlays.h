// What the play view draws over the level: inside the level picture (before
// the zoom is composed) the battle's marks, timers, the developer health
// bars and information line, and the hover corners outside battles; over the
// frame the fighter card, the signature picture and the battle titles.
#pragma once

#include "level/play/play_state.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "ui/screens/play_interface.h"

namespace qm::core {
class TextMap;
}

namespace qm::ui {

// Where the level picture is drawn from and what the debug layer shows.
struct LevelOverlayView {
    platform::FPoint origin;   // the level picture point at the level target's top-left
    platform::FPoint pointer;  // the pointer in level target coordinates
    bool hudDebug = false;
    const core::TextMap* texts = nullptr;
};

// Drawn into the level target. The hover box is found afresh for the frame.
// Errors: Sdl (logged), and those of the text drawing.
Status drawLevelOverlays(platform::Renderer& renderer, World& world, const PlayInterface& frame,
                         const LevelOverlayView& view);

// Drawn in the interface viewport: the fighter card of the fighter on the
// tile under `levelPoint`, beside the pointer, while the HUD shows and the
// pointer holds nothing. Errors: those of the card.
Status drawCardOverlay(platform::Renderer& renderer, World& world, const PlayInterface& frame,
                       const core::TextMap* texts, platform::FPoint pointer, platform::FPoint levelPoint);

// The level's signature picture, then the battle titles. Errors: those of
// the drawings.
Status drawTitleOverlays(platform::Renderer& renderer, World& world, const PlayInterface& frame,
                         const core::TextMap* texts);

} // namespace qm::ui
