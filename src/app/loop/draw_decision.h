// Whether a pass draws: never while the window is hidden; always when
// unpaced, when events came, a frame shot waits or the overlay is on; for a
// plain game scene only when the state it was drawn from changed.
#pragma once

#include "platform/sdl/draw_types.h"

#include <cstdint>

namespace qm::app {

// The state a plain game scene was last drawn from.
struct StaticFrameKey {
    const void* world = nullptr;
    uint64_t tickCount = 0;
    platform::FPoint scroll;
    platform::FPoint pointer;
    float zoom = 0.0f;
    uint32_t detailLevel = 0;
    platform::FPoint margins;
    bool valid = false;

    friend bool operator==(const StaticFrameKey&, const StaticFrameKey&) = default;
};

struct DrawInputs {
    bool hidden = false;
    bool unpaced = false;
    bool anyEvent = false;
    bool frameShotPending = false;
    bool perfOverlay = false;
    // Anything that is not a plain game scene: no level, video, transition,
    // console, safe keypad, menu, busy sprite store, modal panel, snapshot
    // request, a notice still shown.
    bool busyScene = false;
    StaticFrameKey current; // valid set
};

enum class DrawChoice : uint8_t {
    Hidden,    // nothing drawn; pacing as usual
    Unchanged, // nothing drawn; an unlimited rate paces at kStaticFrameRate
    Draw,
};

inline constexpr uint32_t kStaticFrameRate = 120;

// Updates the key as the rules say: cleared for a busy scene, replaced by the
// current state when compared.
DrawChoice decideDraw(const DrawInputs& inputs, StaticFrameKey& key);

} // namespace qm::app
