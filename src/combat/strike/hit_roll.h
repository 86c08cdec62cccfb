// The hit roll: whether one attack hits, its chance after the scripts had
// their say, and the damage it carries before the target's defences (the
// weapon's maximum cut by the aim, varied by skill, luck and rage).
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// Rolls for the attacker (a fighter index) with the weapon at the aim
// (tile, zone, percentage). Draws from crt_rand::global in the fixed order:
// the hit draw modulo 101, two for the damage variation, up to two luck
// draws. Errors: those of the chance hooks and of the "Luck" text; no
// further draw is made after one.
Result<StrikeRoll> rollStrike(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                              const AttackTile& aim);

} // namespace qm::battle
