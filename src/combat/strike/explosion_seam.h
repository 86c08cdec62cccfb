// The explosion of an explodable neutral fighter, as damage and strikes set
// it off. Until the explosions are built it blows nothing up.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// The fighter explodes. Errors: those of the blast.
Status explode(BattleState& battle, World& world, uint16_t fighter);

} // namespace qm::battle
