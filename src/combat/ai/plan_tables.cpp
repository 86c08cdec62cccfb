/*
 * Gathers rule rows and object variables into the plan's weapon and fighter tables, which tile
 * scoring reads later. chooseWeapons filters the usable weapons and passes each one it keeps
 * through weaponInfo, while describeFighters fills one slot per fighter index. Both write into the
 * plan, so they must run before any tile is scored. walkRange stands apart and gives the threat
 * map the distance an opponent can cover.
 */
#include "combat/ai/plan_tables.h"

#include "combat/ai/plan_hooks.h"
#include "core/battle/battle_queries.h"
#include "core/battle/fighter_rows.h"
#include "core/grid/attack_zone.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/weapon_class.h"
#include "script/runtime/hook_families.h"

namespace qm::ai {

namespace {

// The resistance a damage kind meets (WeaponKind to resistance number).
uint8_t resistanceOf(int32_t damageKind)
{
    // The results serve as flag numbers in occupantScore, so a weapon of damage kind 2 tests flag
    // 5 of the struck fighter's row.
    switch (damageKind) {
    case 1: return 1;    // fire
    case 2: return 5;    // freeze
    case 3: return 2;    // electricity
    case 5: return 7;    // gas
    case 9: return 6;    // tranquilliser
    case 11: return 4;   // energy
    case 12: return 3;   // attract
    case 14: return 8;   // flammable
    // With this value occupantScore skips the resistance test, so the weapon scores against every
    // target as unresisted.
    default: return kNoResistance;
    }
}

} // namespace

int32_t walkRange(const BattleFighter& fighter)
{
    if (fighter.hasWalkRangeOverride) return fighter.walkRangeOverride;
    return fighter.object ? varInt<"walk_range">(*fighter.object) : 0;
}

WeaponInfo weaponInfo(World& world, Object& fighter, Object& weapon)
{
    WeaponInfo info;
    info.weapon = &weapon;
    info.zone = core::attackZoneRow(world.rules, weapon);
    rows::WeaponClassRow weaponClass;
    rules::weaponClass(world.rules, weaponClass, static_cast<uint32_t>(core::attackZoneNumber(world.rules, weapon)));
    info.aimKind = weaponClass.kind;
    info.maxDamage = varInt<"max_damage">(weapon);
    info.weaponClass = varInt<"class">(weapon);
    const rows::MonsterAttackRow* attack = core::attackRow(world, fighter, weapon);
    // Without an attack row the range is 0, which bestStrike takes as no distance limit.
    info.range = attack ? attack->range : 0;
    info.secondary = varInt<"secondary">(weapon) != 0 ? 1 : 0;
    info.resistance = resistanceOf(varInt<"damage_kind">(weapon));
    info.hasCanAim = traits::bit<"CanAim">(weapon) ? 1 : 0;
    return info;
}

void chooseWeapons(AiPlan& plan)
{
    World& world = *plan.world;
    Object& fighter = *plan.self.object;
    const core::FighterWeapons usable = core::weapons(world, plan.self);
    const uint8_t keep = plan.profile.scoring.keep;
    // Exactly half counts as healthy: 50 of 100 gives 100 >= 100, 49 gives 98 and fails. The
    // product is 64-bit so that large hit points cannot overflow.
    const bool healthy = int64_t{varInt<"hp">(fighter)} * 2 >= varInt<"max_hp">(fighter);
    plan.weaponCount = 0;
    for (Object* weapon : usable.list()) {
        // A healthy fighter drops its secondary weapons and a hurt one drops all the others, so a
        // hurt fighter without a secondary weapon ends up with an empty list.
        if (keep == kKeepByHealth && (varInt<"secondary">(*weapon) != 0) == healthy) continue;
        if (!canUse(world, fighter, *weapon)) continue;
        plan.weapons[plan.weaponCount++] = weaponInfo(world, fighter, *weapon);
        // The break comes after canUse, so the weapon kept is the first one that may be used, not
        // simply the first in the list.
        if (keep == kKeepFirst) break;
    }
}

void describeFighters(AiPlan& plan)
{
    World& world = *plan.world;
    const auto& fighters = plan.battle->fighters;
    // Slots stop at kMaxFighters; cellScore applies the same bound before it uses an occupant's
    // index.
    for (size_t index = 0; index < fighters.size() && index < kMaxFighters; ++index) {
        FighterInfo info;
        Object* object = fighters[index].object;
        if (object) {
            info.key = objectVars::ruleKey(world.runtime, *object, world.rules);
            info.classicId = varInt<"classic_id">(*object);
            info.hp = varInt<"hp">(*object);
            info.monitor = traits::bit<"Monitor">(*object) ? 1 : 0;
        }
        if (Object* weapon = fighters[index].weapon) {
            rows::WeaponClassRow weaponClass;
            rules::weaponClass(world.rules, weaponClass,
                              static_cast<uint32_t>(core::attackZoneNumber(world.rules, *weapon)));
            // The first entry of the effect list takes precedence, and the single effect is read
            // only when that list is empty.
            if (!weaponClass.effects.empty()) {
                info.disabler = weaponClass.effects[0];
                info.hasDisabler = 1;
            } else if (weaponClass.effect) {
                info.disabler = *weaponClass.effect;
                info.hasDisabler = 1;
            }
        }
        // The whole slot is replaced, so a fighter without object or weapon gets the defaults and
        // nothing stays from an earlier plan.
        plan.fighters[index] = info;
    }
}

} // namespace qm::ai
