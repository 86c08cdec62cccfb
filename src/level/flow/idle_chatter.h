// The party's idle chatter: after a stretch without the player's input the
// selected hero plays its chatter animation and starts its chatter dialog.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

#include <cstdint>

namespace qm::level {

// The counter is the ticks without input. A battle, a running scene or a
// cutscene sets it to 0; a party of fewer than two leaves it alone; else it
// grows by `elapsed`, and at the idle_ticks constant (1,800 by default) it
// starts again while the selected hero's idle-chatter row, when it has one,
// plays its animation (once, waited for) and starts its dialog. The dialog
// start's error.
Status idleChatter(World& world, uint64_t& counter, uint64_t elapsed);

} // namespace qm::level
