// The press on the HUD's hand slot: the hand item goes on the pointer, for
// giving when the quick list gives, else for use; in battle a weapon in hand
// (or bare hands) turns the aim mode on.
#pragma once

#include "platform/result.h"
#include "ui/state/play_cursor.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::ui::hud {

// The quick list's flags as the press reads and closes them.
struct QuickListFlags {
    uint8_t open = 0;
    uint8_t giveMode = 0;
};

// Nothing without a current hero that is an actor.
Status pressHandSlot(World& world, PlayCursor& cursor, QuickListFlags& quickList);

} // namespace qm::ui::hud
