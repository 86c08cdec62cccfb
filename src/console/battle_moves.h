// The battle commands that act as the player or the battle would: moving and
// spawning fighters, attacks, pushes, tile clicks, medicine, states,
// explosions, the end of a turn and of the battle.
#pragma once

#include "console/command_context.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>

namespace qm {
struct BattleState;
struct Object;
struct World;
}

namespace qm::battle {
class TurnParts;
}

namespace qm::console {

// The object's place in the battle's fighter list; none when it is not there.
std::optional<uint16_t> fighterIndex(const BattleState& battle, const Object& object);

// Sets the fighter onto the tile when its whole square fits (inside the
// grid, not walk-blocked, free or its own); its actor walks and its object
// stands at the square's centre. False, changing nothing, otherwise.
bool moveFighterTo(BattleState& battle, World& world, Object& object, int32_t x, int32_t y);

// Between turns, every fighter waiting to be set down takes its tile: its
// square is filled, its actor placed and its object set at the square's
// centre. Nothing in any other phase.
void settlePendingFighters(BattleState& battle, World& world);

// The giver, brought beside the target first when it stands farther than
// one straight step (to the right of the target, the left, below, above:
// the first square that fits), becomes the selected hero of a fresh heroes'
// turn and uses the medicine on the target's tile. False, with nothing
// changed, while an action runs, when either is no fighter or no square
// beside the target fits; otherwise whether the medicine was used.
// Errors: the medicine use's.
Result<bool> giveMedicineInBattle(BattleState& battle, World& world, Object& giver, Object& item, Object& target);

// The hero moves to the farthest tile within four of the target (or the
// nearest enemy without one; "here": its own tile only) from which one of
// the weapon's aim tiles reaches the target, takes the weapon in hand and
// starts the attack as the selected hero of a fresh heroes' turn. False,
// with nothing changed, when no attack can start. Errors: the attack
// start's, after the move.
Result<bool> attackAsTurn(BattleState& battle, World& world, battle::TurnParts& parts, Object& hero, Object& weapon,
                          Object* target, bool here);

Status runBattleMove(CommandContext& context);

} // namespace qm::console
