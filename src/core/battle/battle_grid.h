// The running battle as the grid queries read it, and whether a fighter may
// walk at all this turn.
#pragma once

#include "core/grid/grid_view.h"
#include "core/world/battle_state.h"

namespace qm::core {

// The battle's size, walk blocks and occupancy; empty while the maps do not
// match the size.
GridView gridView(const BattleState& battle);

// False when its object's "move_locked" is true (an int or float other than
// 0, a string that parses to a number other than 0, or true), it carries the
// Immobile mark, it sleeps or is frozen, or its walk hook said no at this
// turn's start; true otherwise. Whether it has acted is the caller's question.
bool canWalk(const BattleFighter& fighter);

} // namespace qm::core
