/*
 * Carries the battle's strike calls over to the effect code and keeps no state between them. The
 * flash, the shots and the hit effects need a weapon and do nothing without one, while the bursts
 * and the shocker light are passed straight on. The flash and the hit effects each fetch the
 * weapon's sources for themselves, so neither depends on the other having been called.
 */
#include "fx/services/weapon_effects.h"

#include "fx/flight/weapon_launch.h"
#include "fx/flight/weapon_sources.h"
#include "fx/hits/hit_effects.h"

namespace qm::fx {
namespace {

EffectPoint pointOf(std::array<float, 3> at) { return {at[0], at[1], at[2]}; }

// The battle keeps the serial as its signed effect id, bit for bit.
int32_t effectId(uint32_t serial) { return static_cast<int32_t>(serial); }

} // namespace

Status WeaponEffects::flash(World& world, Object& attacker, Object* weapon, std::array<float, 3> at)
{
    if (weapon == nullptr) return success();
    const effects::WeaponFxSources sources = effects::launchWeaponEffects(world, attacker, *weapon);
    effects::spawnWeaponEffects(world, attacker, sources, pointOf(at));
    return success();
}

Result<int32_t> WeaponEffects::launchFirstShot(World& world, Object& attacker, Object* weapon, std::array<float, 3> at)
{
    // Having no weapon is not a failure: the result is a success holding 0 in place of a
    // projectile's serial.
    if (weapon == nullptr) return 0;
    // A serial above 2147483647 comes out negative, 4294967295 as -1, so a negative id still names
    // a shot.
    return effectId(effects::launchFirstShot(world, attacker, *weapon, pointOf(at)));
}

Result<int32_t> WeaponEffects::launchSecondShot(World& world, Object& attacker, Object* weapon,
                                                std::array<float, 3> at)
{
    if (weapon == nullptr) return 0;
    return effectId(effects::launchSecondShot(world, attacker, *weapon, pointOf(at)));
}

Status WeaponEffects::hitEffects(World& world, Object& attacker, Object* weapon, std::array<float, 3> at,
                                 bool secondShot)
{
    if (weapon == nullptr) return success();
    // The sources are fetched the same way for both shots; only the spawning below is told which
    // one struck.
    const effects::WeaponFxSources sources = effects::launchWeaponEffects(world, attacker, *weapon);
    effects::spawnStrikeEffects(world, attacker, sources, pointOf(at), secondShot);
    return success();
}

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
