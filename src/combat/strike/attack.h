// The moment a fighter's weapon goes off: recharge and ammunition, the shot
// hooks and effects, napalm fire and gas, time bombs and decoys, the strike
// event, the roll, the battle-log line, the strike on every fighter in the
// weapon's zone, experience and weapon-skill practice, and the variation of
// a stored roll for a second shot.
#pragma once

#include "core/world/battle_state.h"
#include "core/world/tick_services.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// What the attack asks of the battle system above it: the fighter's best
// weapon when its own is gone, and whether the attack's timeline spreads
// gas. The stand-in picks none and spreads none.
class AttackSupport {
public:
    virtual ~AttackSupport() = default;
    virtual Object* pickWeapon(World& world, const BattleFighter& fighter) = 0;
    virtual bool timelineGas(World& world, Object& attacker, Object* weapon) = 0;
};
AttackSupport& noAttackSupport();

// Fires the weapon of the attacker (a fighter index) at the target. With a
// stored roll (from the attack start) the strike uses its damage, chance
// and missed flag, and the roll's damage is varied in place for a second
// shot; without one the roll is made here. Errors: those of the hooks, the
// roll, the strikes and OutOfMemory (script lists, the skill list); what
// was done before stays done.
Status attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const StrikeTarget& target,
              StrikeRoll* storedRoll, bool secondShot, AttackSupport& support = noAttackSupport());

} // namespace qm::battle
