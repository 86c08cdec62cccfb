#include "combat/strike/weapon_skills.h"

#include "combat/strike/strike_calls.h"
#include "core/world/world.h"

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
    HostList<WeaponSkill>& skills = hero.host->weaponSkills;
    const int32_t id = varInt<"classic_id">(weapon);
    uint32_t position = 0;
    while (position < skills.size() && skills[position].classicId != id) ++position;
    if (position == skills.size()) QM_TRY(skills.push(world.runtime.worldArena(), WeaponSkill{id, 1, 0}));
    // A list still shared with the class record it was copied from is
    // copied before an entry changes.
    QM_TRY_ASSIGN(WeaponSkill* const skill, skills.writable(world.runtime.worldArena(), position));
    if (skill->level <= 0) return success();
    skill->practice = low32(int64_t{skill->practice} + 1);
    if (skill->practice < kSkillThresholds[std::min(skill->level, 10)]) return success();
    skill->level = low32(int64_t{skill->level} + 1);
    const int32_t level = skill->level;
    QM_TRY(floatText(world, hero, textOr(world, 521, "Weapon skill increased"), kSkillText));
    if (!traits::bit<"OnSkillUp">(hero)) return success();
    Value args[] = {weapon.asValue(), Value::ofInt(level)};
    return world.runtime.callEvent(hero, traits::hookMethod<"Hero.OnSkillUp">(), args).error;
}

} // namespace qm::battle
