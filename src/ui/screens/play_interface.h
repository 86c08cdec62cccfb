// What the play view draws over the level besides the level itself: the
// interface record and the App's parts it reads, lent for one frame.
#pragma once

#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "rules/rows/row_types.h"
#include "ui/state/inventory_ui.h"
#include "ui/state/play_cursor.h"
#include "ui/state/ui_resources.h"

#include <functional>
#include <span>

namespace qm {
struct World;
}

namespace qm::tunables {
class Lookup;
}

namespace qm::ui {

struct PlayInterface {
    UiResources* resources = nullptr;  // none: the classic interface is not loaded
    const PlayCursor* cursor = nullptr;
    InventoryUi* inventory = nullptr;
    std::span<const rows::PanelPlaceRow> rows;  // the HUD's rows in force
    tunables::Lookup* tunables = nullptr;
    bool consoleOpen = false;
    // The labels beside the pointer: the name under it, a pending use's verb
    // and target and the HUD's hints, chosen by the pointer's hover rules
    // (none: no labels). Errors: the labels' drawing.
    std::function<Status(platform::Renderer&)> pointerLabels;
};

// A scene waits for the player to take in the dialog line shown.
bool dialogWaiting(const World& world);
// A dialog line waits, or a cinematic runs.
bool dialogFlags(const World& world);

// The HUD is hidden, or there is no interface to draw it with.
inline bool hudHidden(const PlayInterface& frame)
{
    return frame.resources == nullptr || frame.resources->hudHidden;
}

} // namespace qm::ui
