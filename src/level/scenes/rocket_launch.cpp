/*
 * Fires a projectile through the World's effects service and queues the explosion that belongs to
 * it. Scale and speed are read from the current level at launch, and the id returned by the spawn
 * ties the explosion to its projectile.
 */
#include "level/scenes/rocket_launch.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "core/world/world.h"

namespace qm::level {
namespace {

constexpr float kCombatSpeedPerScale = 7.0f;

} // namespace

float rocketSpeedFactor(const World& world)
{
    const Object* const level = world.currentLevel;
    // Tested before the level is dereferenced for its speed scale below.
    if (level == nullptr) return 1.0f;
    // An actor scale of 0.5 gives a factor of 3.5.
    if (battleLevel::isCombatLevel(world)) return projection::actorScale(level) * kCombatSpeedPerScale;
    return objectVars::speedScale(*level);
}

Status launchRocket(World& world, Object& actor, std::array<float, 3> target, std::optional<int32_t> weaponClass)
{
    RocketLaunch launch;
    launch.attackKind = weaponClass.value_or(kRocketAttackKind);
    launch.scale = projection::actorScale(world.currentLevel);
    launch.target = target;
    launch.speedFactor = rocketSpeedFactor(world);
    QM_TRY_ASSIGN(const int32_t id, world.services.effectSpawns->spawnRocket(world, actor, launch));
    if (id == 0) return success();
    return catchOutOfMemory([&]() -> Status {
        world.tickEffects.explosions.push_back(ExplosionRequest{id, target[0], target[1], target[2]});
        return success();
    });
}

} // namespace qm::level
