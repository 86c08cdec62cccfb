// Fighters that blow up (barrels and other explodable obstacles) and the
// blasts they leave behind: a delayed strike of the object's blast weapon
// on its tile, which the world tick fires 15 ticks later, credited to
// whoever last hit the fighter. A blast may set off the next barrel, so
// chains go off one blast every 15 ticks.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

inline constexpr int32_t kBlastDelayTicks = 15;
// A blast weapon of this classic id shows an explosion in classic mode.
inline constexpr int32_t kExplodingBlastId = 1002;

// Destroys the fighter (once: a removed fighter is left alone), frees its
// footprint, deletes and disables its object, counts it in the level's
// "enemies_killed" (every explosion counts, whatever the side), logs it,
// shows the explosion when it has one, and queues the blast of its
// "blast_weapon" when that names an object. Errors: OutOfMemory when the
// blast cannot be queued (the fighter stays exploded).
Status explode(BattleState& battle, World& world, uint16_t fighter);

// Inserts the strike after every strike of an order key not above its own,
// stamping its sequence. Errors: OutOfMemory.
Status queueDelayedStrike(BattleState& battle, DelayedStrike strike);

// The object's position in the world's objects list; 0 when it is not there.
uint32_t objectListPosition(const World& world, const Object* object);

} // namespace qm::battle
