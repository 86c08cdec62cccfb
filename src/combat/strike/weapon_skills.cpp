/*
 * Finds and trains a hero's weapon skills by the weapon's classic_id. practiseSkill looks the
 * entry up through findWeaponSkill, appends one if there is none, then counts the practice against
 * kSkillThresholds.
 */
#include "combat/strike/weapon_skills.h"

#include "combat/strike/strike_calls.h"
#include "core/world/world.h"
#include "script/values/arena.h"

#include <algorithm>

namespace qm::battle {

const WeaponSkill* findWeaponSkill(const Object& object, int32_t classicId)
{
    if (!object.host) return nullptr;
    for (const WeaponSkill& skill : object.host->weaponSkills)
        if (skill.classicId == classicId) return &skill;
    return nullptr;
}

Status practiseSkill(World& world, Object& hero, Object& weapon)
{
    if (!hero.host) return success();
    Host& host = *hero.host;
    const int32_t id = varInt<"classic_id">(weapon);
    // The list lives in the World's arena, which the strike owns the
    // entries of: they are changed in place.
    auto* skill = const_cast<WeaponSkill*>(findWeaponSkill(hero, id));
    if (!skill) {
        const size_t count = host.weaponSkills.size();
        QM_TRY_ASSIGN(WeaponSkill* const grown, arena::allocateArray<WeaponSkill>(world.runtime.worldArena(), count + 1));
        std::copy(host.weaponSkills.begin(), host.weaponSkills.end(), grown);
        grown[count] = {id, 1, 0};
        host.weaponSkills = {grown, count + 1};
        // The entry now lives in the grown array, so the pointer has to move there before the
        // practice is counted.
        skill = &grown[count];
    }
    if (skill->level <= 0) return success();
    skill->practice = low32(int64_t{skill->practice} + 1);
    // The count is not reset on a rise: a new skill reaches level 2 at its 2nd practice and level
    // 3 at its 4th. Levels of 10 and above share the last threshold.
    if (skill->practice < kSkillThresholds[std::min(skill->level, 10)]) return success();
    ++skill->level;
    const int32_t level = skill->level;
    QM_TRY(floatText(world, hero, textOr(world, 521, "Weapon skill increased"), kSkillText));
    if (!traits::bit<"OnSkillUp">(hero)) return success();
    Value args[] = {weapon.asValue(), Value::ofInt(level)};
    return world.runtime.callEvent(hero, traits::hookMethod<"Hero.OnSkillUp">(), args).error;
}

} // namespace qm::battle
