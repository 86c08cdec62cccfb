// Entering the World's level: the play state taken from the kept ones or
// loaded new, the viewer's entry, the per-level view state reset and the
// start scroll.
#pragma once

#include "level/play/level_load.h"
#include "level/play/play_state.h"
#include "level/play/view_camera.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"

#include <cstdint>
#include <span>
#include <string>

namespace qm::level {

// The parts of the application an entry reads and writes.
struct EnterContext {
    World* world = nullptr;  // the running World
    PlaySlot* slot = nullptr;
    std::span<const std::string> viewerEntries;  // the viewer's archive paths
    uint64_t* viewerIndex = nullptr;
    platform::FPoint* scroll = nullptr;
    float* zoom = nullptr;  // the view's zoom: 1 after an entry
    ViewCamera* camera = nullptr;
    uint64_t* lastSeenTick = nullptr;
    uint64_t* idleChatter = nullptr;
    bool playMode = false;  // the application runs the game, not the viewer
    const void* frameDrawing = nullptr;
    DialogFontRef dialogFont;  // handed to the play state, its widths to the World
    bool spriteStore = false;  // the application holds the sprite store: the World is told
    LevelSources sources;
};

// Makes the play state of the World's level current: with `reuse`, a kept
// one of that level (its music restarted, a restart failure ignored), else a
// new one from loadContents. Errors: loadContents' (the slot then stays
// empty and not in play), NoSpaceLeft or NotFound for a level name that
// makes no archive path.
Status enter(EnterContext& context, bool reuse);

// The start scroll: the saved scroll of a kept play state, or the placed
// selected hero 320 pixels from the left and 230 from the top, each clamped
// to what the background allows beyond the 640 × 480 view.
platform::FPoint startScroll(const PlayState& state, const World& world);

} // namespace qm::level
