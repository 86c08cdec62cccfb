#include "fx/services/weapon_effects.h"

#include "fx/hits/hit_effects.h"

namespace qm::fx {

Status WeaponEffects::flash(World&, Object&, Object*, std::array<float, 3>) { return success(); }

Result<int32_t> WeaponEffects::launchFirstShot(World&, Object&, Object*, std::array<float, 3>) { return 0; }

Result<int32_t> WeaponEffects::launchSecondShot(World&, Object&, Object*, std::array<float, 3>) { return 0; }

Status WeaponEffects::hitEffects(World&, Object&, Object*, std::array<float, 3>, bool) { return success(); }

Status WeaponEffects::bloodBurst(World& world, Object& target, Object& attacker)
{
    return hitfx::bloodBurst(world, target, attacker);
}

Status WeaponEffects::flareBurst(World& world, Object& target, Object& attacker)
{
    return hitfx::flareBurst(world, target, attacker);
}

StrikeEffects::ShockerLight WeaponEffects::shockerLight(World& world, Object* weapon)
{
    return hitfx::shockerLight(world, weapon);
}

} // namespace qm::fx
