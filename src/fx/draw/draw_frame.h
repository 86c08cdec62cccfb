// What every step of the effects pass reads: the context and view it draws
// through, the World and play state, and the values the pass reads once at
// its start (level scale, effect clock, whether the level is a classic
// battle level).
#pragma once

#include "level/view/effect_view.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::level {
class PlayState;
}

namespace qm::effects {

struct PassFrame {
    const level::RenderContext* context = nullptr;
    level::EffectView view;
    level::PlayState* play = nullptr;
    World* world = nullptr;
    float levelScale = 0.15f;  // the level object's actor scale
    uint64_t effectTick = 0;
    bool combatLevel = false;  // a classic battle level: some steps draw nothing
};

} // namespace qm::effects
