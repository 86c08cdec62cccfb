/*
 * Turns the held weapon into the number kept in `animationSet`. A busy actor still gets its new
 * set at once; only the restart of the idle is left out.
 */
#include "battle/rules/weapon_stance.h"

#include "core/objects/host.h"
#include "core/objects/item_cards.h"
#include "core/world/battle_level.h"
#include "core/world/world.h"
#include "level/actors/actor_anim.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"

namespace qm::battle {
namespace {

bool followsWeapon(uint8_t stance)
{
    return stance == kPlainStance || stance == kOneHandStance || stance == kBattleStance ||
           stance == kBattleTwoHandStance;
}

// Nothing left for the actor to finish before an idle may start over.
bool readyForIdle(const ActorState& actor)
{
    // An actor that does not wait for its animation counts as finished; one that waits counts once
    // it is held.
    const bool animationOver = !actor.waitForAnimation || actor.held;
    return animationOver && actor.queuedActions() == 0 && actor.waitTicks == 0 &&
           actor.pathIndex >= actor.pathLength;
}

} // namespace

void updateWeaponStance(World& world, Object& actor, Object* weapon)
{
    if (!actor.host) return;
    ActorState& state = actor.host->actor;
    const bool inBattle = battleLevel::isCombatLevel(world);
    // The weapon must also be accepted for this actor; a two-handed one that is refused gives 7,
    // as empty hands do.
    const bool twoHanded = weapon && varInt<"two_handed">(*weapon) != 0 &&
                           inventory::rowAccepts(world.runtime, world.rules, actor, *weapon);
    const uint8_t stance = !inBattle ? kPlainStance : twoHanded ? kBattleTwoHandStance : kBattleStance;
    if (!followsWeapon(state.animationSet)) return;
    const bool changed = state.animationSet != stance;
    state.animationSet = stance;
    if (!changed || !readyForIdle(state)) return;
    state.restarted = 1;
    actorAnim::pickIdle(state);
}

} // namespace qm::battle
