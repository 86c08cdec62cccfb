#include "battle/rules/battle_steps.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/battle_tick.h"
#include "core/creation/fighter_setup.h"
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

// A morphed fighter keeps the AI components its Abilities row still lists
// and takes on those it lacks.
Status Steps::selectAiComponents(World& world, Object& fighter)
{
    return world::selectAiComponents(world.battle, world, fighter, true);
}

void Teardown::deinit(World& world)
{
    battle::deinit(world.battle);
    world.ai.scores.clear();
    world.ai.scores.shrink_to_fit();
    world.ai.plannedFighter = -1;
}

} // namespace qm::battle
