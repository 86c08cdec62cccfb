// A fighter's immunity to a kind of harm as the battle asks it, with the
// once-per-battle announcement of a resistance its rows give it.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// Whether the fighter object of the side resists the resistance (1 fire ..
// 8 flammable): by its rows or the World's resist list (the first time for
// its fighter key it floats the resistance's text, classic text 800 + r,
// with kind 5 and logs "  <name>: <text>"); else a hero by the armour it
// wears, silently. Errors: those of the floating text.
Result<bool> resists(BattleState& battle, World& world, Object& object, BattleSide side, uint32_t resistance);

} // namespace qm::battle
