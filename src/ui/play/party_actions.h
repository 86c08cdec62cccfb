// The party's actions behind HUD buttons and keys in battle: defend and the
// next weapon.
#pragma once

#include "platform/result.h"

namespace qm {
struct BattleState;
struct World;
}

namespace qm::ui::play {

// The selected hero defends: it has acted, cannot walk on this turn, stands idle.
Status defend(BattleState& battle, World& world);
// The selected fighter takes its next usable weapon, after the last the first.
Status nextWeapon(BattleState& battle, World& world);

} // namespace qm::ui::play
