// Whether a fighter resists one of the eight resistances: by its Resist row
// (or the World's resistance list), announced once per fighter key in the
// battle, else for a hero by the armour it wears.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::battle {

// Resistance r (1..8) of the fighter's object. A resistance its row lists
// is announced the first time in the battle for its key: a floating text
// of kind 5 (the classic text 800 + r, else the built-in one) and the log
// line "  <name>: <built-in text>"; later ones are silent. A hero's worn
// armour with a nonzero "resist_<word>" resists silently.
// Errors: those of the floating text.
Result<bool> resists(BattleState& battle, World& world, Object& object, BattleSide side, uint8_t resistance);

} // namespace qm::battle
