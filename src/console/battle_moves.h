// The battle commands that act as the player or the battle would: moving and
// spawning fighters, attacks, pushes, tile clicks, medicine, states,
// explosions, the end of a turn and of the battle.
#pragma once

#include "console/command_context.h"

#include <cstdint>
#include <optional>

namespace qm {
struct BattleState;
struct Object;
struct World;
}

namespace qm::console {

// The object's place in the battle's fighter list; none when it is not there.
std::optional<uint16_t> fighterIndex(const BattleState& battle, const Object& object);

// Sets the fighter onto the tile when its whole square fits (inside the
// grid, not walk-blocked, free or its own); its actor walks and its object
// stands at the square's centre. False, changing nothing, otherwise.
bool moveFighterTo(BattleState& battle, World& world, Object& object, int32_t x, int32_t y);

Status runBattleMove(CommandContext& context);

} // namespace qm::console
