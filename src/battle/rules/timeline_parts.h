// The battle's parts with its attacks and pushes run tick by tick through
// their timelines; the other parts still answer as the stand-in does.
#pragma once

#include "battle/rules/attack_step.h"
#include "battle/rules/turn_parts.h"

namespace qm::battle {

class TimelineParts : public StandInParts {
public:
    Status attackStep(BattleState& battle, World& world) override;
    Status pushStep(BattleState& battle, World& world) override;
};

} // namespace qm::battle
