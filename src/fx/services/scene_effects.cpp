#include "fx/services/scene_effects.h"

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

Result<int32_t> SceneEffects::spawnRocket(World&, Object&, const RocketLaunch&) { return 0; }

} // namespace qm::fx
