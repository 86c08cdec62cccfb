/*
 * Plays an attack's effects: the flash, the strike and the projectile of a shot. The flash and
 * strike functions take sources the caller has worked out, while the shot functions get them from
 * launchWeaponEffects and use launchFrom. Weapon rows are looked up by source and the attacker's
 * classic id, fighter rows by strikeFrom and source.
 */
#include "fx/flight/weapon_launch.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fx/flight/fighter_fx.h"
#include "fx/flight/projectile_launch.h"
#include "fx/spawn/attack_effects.h"
#include "fx/spawn/placement.h"
#include "fx/spawn/spawn_items.h"

namespace qm::effects {
namespace {

constexpr float kTargetLift = 300.0f;
// Where a shot leaves the attacker when its flight names no launch point.
constexpr std::array<float, 3> kShotOffsets{100.0f, 0.0f, 400.0f};

uint32_t launchShot(World& world, Object& attacker, Object& weapon, EffectPoint target, bool secondShot)
{
    const WeaponFxSources sources = launchWeaponEffects(world, attacker, weapon);
    const rules::RowKey key = objectVars::ruleKey(world.runtime, weapon, world.rules);
    // The key lives on this stack frame and is passed by address, which holds for the length of
    // the call.
    return launchProjectile(world, attacker, sources.launchFrom, target, secondShot, &key);
}

} // namespace

void spawnWeaponEffects(World& world, Object& attacker, const WeaponFxSources& sources, EffectPoint point)
{
    const rows::FighterFxRow* own = fighterFx::find(world, sources.strikeFrom, sources.flashFrom);
    // A fighter row with an empty pre list counts as no row here, so the weapon's flash still
    // shows; a filled one returns early so that the two never play together.
    if (own != nullptr && !own->pre.empty()) {
        spawnItems(world, attacker, own->pre, point, sources.weapon);
        return;
    }
    if (const rows::WeaponFxRow* row = findRow(world, sources.flashFrom, objectVars::classicIdInt(attacker)))
        spawnItems(world, attacker, row->flash, point, sources.weapon);
}

void spawnStrikeEffects(World& world, Object& attacker, const WeaponFxSources& sources, EffectPoint point,
                        bool secondShot)
{
    // Unlike the flash, the weapon row's hit list and the fighter row's list both play.
    if (const rows::WeaponFxRow* row = findRow(world, sources.flashFrom, objectVars::classicIdInt(attacker)))
        spawnItems(world, attacker, row->hit, point, sources.weapon);
    if (const rows::FighterFxRow* own = fighterFx::find(world, sources.strikeFrom, sources.hitFrom)) {
        // A second shot falls back to the ordinary hit list when the row has no second one.
        const bool second = secondShot && !own->second.empty();
        spawnItems(world, attacker, second ? own->second : own->hit, point, sources.weapon);
    }
    const AttackFxRequest request{
        .sound = sources.hitSound, .target = nullptr, .flashKind = sources.flashFrom, .hitKind = sources.hitFrom};
    startAttack(world, attacker, request, point);
}

uint32_t launchProjectile(World& world, Object& attacker, int32_t source, EffectPoint target, bool secondShot,
                          const rules::RowKey* weaponKey)
{
    const rows::WeaponFxRow* row = findRow(world, source, objectVars::classicIdInt(attacker));
    // 0 doubles as "nothing launched", which is unambiguous because addProjectile never gives 0 as
    // a serial.
    if (row == nullptr || !row->hasFlight) return 0;
    const float scale = levelScale(world);
    Projectile proto;
    static_cast<rows::FlightParams&>(proto) = row->launch.pr;
    // A provisional start: buildProjectile replaces it when the flight has launch offsets or a
    // startAt point.
    const EffectPoint start = launchPoint(attacker, kShotOffsets, scale);
    proto.start = {start.x, start.y, start.z};
    // With a level scale of 0.5 the target is raised by 150.
    proto.target = {target.x, target.y, target.z + kTargetLift * scale};
    // Default link names, kept unless the flight brings its own hold links.
    proto.holdLinks = {"kula1", "kula2"};
    const Projectile projectile = buildProjectile(world, attacker, row->launch, proto, secondShot, weaponKey);
    return addProjectile(world, projectile);
}

uint32_t launchFirstShot(World& world, Object& attacker, Object& weapon, EffectPoint target)
{
    return launchShot(world, attacker, weapon, target, false);
}

uint32_t launchSecondShot(World& world, Object& attacker, Object& weapon, EffectPoint target)
{
    return launchShot(world, attacker, weapon, target, true);
}

} // namespace qm::effects
