// Starting a fighter's actions: a walk along a path of tiles, a slide to a
// neighbour tile, and the start of an attack. The battle tick then runs them
// as the battle's running action.
#pragma once

#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_parts.h"
#include "platform/result.h"

#include <span>

namespace qm::battle {

// Whether the fighter's actor has come to rest (no walk, wait, queued
// action or turn); a fighter without an actor always has.
bool atRest(const BattleFighter& fighter);

// Walks the fighter along `path` (its own tile first): its footprint moves
// to the last tile at once, and the walk becomes the running action.
// Nothing for fewer than 2 tiles. Errors: OutOfMemory.
Status startWalk(BattleState& battle, World& world, uint16_t fighter, std::span<const Tile> path);

// Moves the fighter's actor to a neighbour tile without touching the grid.
Status slideFighter(World& world, const BattleFighter& fighter, Tile target);

// Starts an attack of the weapon at the aim: the extra action, the strike
// roll, the turn to the target, the dodges in the attack zone, and the
// attack record the attack step runs. Errors of the roll and the hooks.
Status beginAttack(BattleState& battle, World& world, TurnParts& parts, uint16_t attacker, Object* weapon,
                   const AttackTile& aim);

} // namespace qm::battle
