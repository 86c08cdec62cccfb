#include "fx/services/scene_effects.h"

#include "fx/flight/projectile_launch.h"
#include "fx/spawn/attack_effects.h"
#include "fx/spawn/placement.h"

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
    if (row == nullptr || !row->hasFlight) return 0;
    Projectile rocket;
    static_cast<rows::FlightParams&>(rocket) = launch.shape != nullptr ? *launch.shape : kRocketTemplate;
    const EffectPoint start = effects::launchPoint(actor, launch.launchOffsets, launch.scale);
    rocket.start = {start.x, start.y, start.z};
    rocket.pos = rocket.start;
    rocket.target = {launch.target[0], launch.target[1], launch.target[2]};
    rocket.holdLinks = {launch.sprites[0], launch.sprites[1]};
    rocket.speed = launch.speedFactor;
    // The battle and the tick keep the serial as a signed id, bit for bit.
    return static_cast<int32_t>(effects::addProjectile(world, rocket));
}

} // namespace qm::fx
