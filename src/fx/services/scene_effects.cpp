/*
 * Hands a scene's effect requests to the spawning code, turning a bare array into an effect point
 * and letting a rocket fly only where an effect row allows it.
 */
#include "fx/services/scene_effects.h"

#include "fx/flight/projectile_launch.h"
#include "fx/flight/scene_rocket.h"
#include "fx/spawn/attack_effects.h"

namespace qm::fx {

Status SceneEffects::startForKind(World& world, Object& actor, int32_t attackKind, std::array<float, 3> at)
{
    effects::startForKind(world, actor, attackKind, {at[0], at[1], at[2]});
    return success();
}

Status SceneEffects::startFixed(World& world, Object& actor)
{
    effects::startFixed(world, actor);
    return success();
}

Result<int32_t> SceneEffects::spawnRocket(World& world, Object& actor, const RocketLaunch& launch)
{
    const rows::WeaponFxRow* row = effects::findRow(world, launch.attackKind, 0);
    // Class 0 finds only rows open to every attacker; with no such row, or one without flight,
    // nothing is launched and the id is 0.
    if (row == nullptr || !row->hasFlight) return 0;
    // The tick keeps the serial as a signed id, bit for bit.
    return static_cast<int32_t>(effects::addProjectile(world, effects::sceneRocket(actor, launch)));
}

} // namespace qm::fx
