#include "battle/rules/battle_steps.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/battle_tick.h"
#include "combat/ai/scratch.h"
#include "core/world/world.h"

namespace qm::battle {

Status Steps::tick(BattleState& battle, World& world)
{
    const Status stepped = battle::tick(battle, world, *parts_, *world.tickServices.texts);
    if (log_) log_->flush();
    return stepped;
}

Status Steps::attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon, const StrikeTarget& target,
                     StrikeRoll* roll, bool secondShot)
{
    return parts_->attack(battle, world, attacker, weapon, target, roll, secondShot);
}

Status Steps::selectAiComponents(World&, Object&) { return success(); }

void Teardown::deinit(World& world)
{
    battle::deinit(world.battle);
    ai::freeScratch(world.ai);
}

} // namespace qm::battle
