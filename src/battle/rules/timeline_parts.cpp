#include "battle/rules/timeline_parts.h"

namespace qm::battle {

Status TimelineParts::attackStep(BattleState& battle, World& world)
{
    note("attackStep");
    return battle::attackStep(battle, world, noFollowUps());
}

Status TimelineParts::pushStep(BattleState& battle, World& world)
{
    note("pushStep");
    return battle::pushStep(battle, world);
}

} // namespace qm::battle
