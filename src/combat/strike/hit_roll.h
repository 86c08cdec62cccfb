// The hit roll: whether one attack hits, its chance after the scripts had
// their say, and the damage it carries before the target's defences (the
// weapon's maximum cut by the aim, varied by skill, luck and rage).
#pragma once

#include "core/grid/attack_zone.h"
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

struct StrikeWeapon;

// The zone's tiles an attack already laid out for the same aim, with the
// pattern row and the grid they were laid on.
struct LaidZone {
    const rows::PatternRow* row = nullptr;
    const core::ZoneTiles* tiles = nullptr;
    const uint8_t* walkBlocks = nullptr;
    uint32_t columns = 0;
    uint32_t rows = 0;
};

// The same for an attack that has laid out its zone and looked up its
// weapon: the tiles serve while the weapon's zone row is still theirs and
// the grid the same, the class row while the weapon's "class" is unchanged.
Result<StrikeRoll> rollStrike(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                              const AttackTile& aim, const LaidZone& laid, const StrikeWeapon& known);

} // namespace qm::battle
