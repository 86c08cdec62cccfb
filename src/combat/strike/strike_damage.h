// One strike on one target: the special cases (a miss, an obstacle, an
// energy weapon, a sleep ball), then the amount built in its fixed order
// with the scripts' hooks (armour, base damage, guard, back or side bonus,
// armour cut, resistance, defence and freezing, strike and damage hooks),
// dealt, and its consequences.
#pragma once

#include "core/world/battle_state.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

struct StrikeWeapon;

// The angles between a target's facing and its attacker from which the back
// (128.25°) and the side (42.75°) bonus apply.
inline constexpr double kBackAngle = 2.238384765682728;
inline constexpr double kSideAngle = 0.7461282552275759;

// The bonus points of a strike from `toAttacker` (the direction from the
// target to its attacker) at a target facing `facing`; a NaN angle gives
// none.
int32_t flankBonus(double toAttacker, double facing, int32_t backBonus, int32_t sideBonus);

// Strikes the target (a fighter index) with the roll's damage. Errors: those
// of the hooks, the floating texts, the damage dealt and the blast of an
// exploding obstacle; later steps do not run.
Status strikeDamage(BattleState& battle, World& world, uint16_t attacker, Object* weapon, uint16_t target,
                    int32_t damage, bool missed);
// The same with what the attack already looked up of its weapon.
Status strikeDamage(BattleState& battle, World& world, uint16_t attacker, Object* weapon, uint16_t target,
                    int32_t damage, bool missed, StrikeWeapon* known);

} // namespace qm::battle
