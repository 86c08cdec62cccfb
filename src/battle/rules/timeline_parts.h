// The battle's parts with its attacks and pushes run tick by tick through
// their timelines and its strikes through the combat pipeline; the other
// parts still answer as the stand-in does.
#pragma once

#include "battle/rules/attack_step.h"
#include "battle/rules/turn_parts.h"
#include "combat/strike/attack.h"

namespace qm::battle {

class TimelineParts : public StandInParts, public AttackSupport {
public:
    Result<StrikeRoll> rollStrike(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                                  const AttackTile& aim) override;
    Status attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const StrikeTarget& target,
                  StrikeRoll* roll, bool secondShot) override;
    Status attackStep(BattleState& battle, World& world) override;
    Status pushStep(BattleState& battle, World& world) override;

    Object* pickWeapon(World& world, const BattleFighter& fighter) override;
    bool timelineGas(World& world, Object& attacker, Object* weapon) override;
};

} // namespace qm::battle
