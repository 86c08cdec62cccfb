/*
 * Plugs the real attack, strike and push code into the set of parts a battle turn calls. The
 * methods mostly note their name and pass the call on to the free function of the same name.
 */
#include "battle/rules/timeline_parts.h"

#include "battle/rules/attack_timeline.h"
#include "battle/rules/ball_follow_ups.h"
#include "battle/rules/battle_grid.h"
#include "combat/strike/hit_roll.h"

#include <variant>

namespace qm::battle {

Result<StrikeRoll> TimelineParts::rollStrike(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                                             const AttackTile& aim)
{
    note("rollStrike");
    // The namespace must be spelled out: a bare name would find this method first and call it
    // again without end.
    return battle::rollStrike(battle, world, attacker, weapon, aim);
}

Status TimelineParts::attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                             const StrikeTarget& target, StrikeRoll* roll, bool secondShot)
{
    note("attack");
    // Passes this object as the attack's support, so that the attack can call back into it.
    return battle::attack(battle, world, attacker, weapon, target, roll, secondShot, *this);
}

Status TimelineParts::attackStep(BattleState& battle, World& world)
{
    note("attackStep");
    // One instance is shared by all calls and all objects of this class for the life of the
    // program.
    static BallFollowUps balls;
    return battle::attackStep(battle, world, balls);
}

Status TimelineParts::pushStep(BattleState& battle, World& world)
{
    note("pushStep");
    return battle::pushStep(battle, world);
}

Object* TimelineParts::pickWeapon(World& world, const BattleFighter& fighter) { return battle::pickWeapon(world, fighter); }

bool TimelineParts::timelineGas(World& world, Object& attacker, Object* weapon)
{
    // Only the monster alternative of the timeline can report gas; the others give false.
    const AttackTimeline timeline = playAttackTimeline(world, attacker, weapon);
    const MonsterTimeline* monster = std::get_if<MonsterTimeline>(&timeline);
    return monster && monster->gas;
}

} // namespace qm::battle
