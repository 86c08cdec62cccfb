/*
 * Gathers a fighter's battle class, ai text and rule key and hands them to the rule lookups. The
 * plain profile choice and the hook both take their facts from fighterFacts, so they judge a
 * fighter alike; attackRow builds its two rule keys itself.
 */
#include "core/battle/fighter_rows.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/attack_row.h"
#include "script/runtime/hook_families.h"

namespace qm::ai {

FighterFacts fighterFacts(World& world, Object& fighter, bool isEnemy)
{
    FighterFacts facts;
    facts.battleClass = varInt<"battle_class">(fighter);
    facts.ai = varString<"ai">(fighter);
    if (isEnemy) facts.key = objectVars::ruleKey(world.runtime, fighter, world.rules);
    return facts;
}

rows::AiProfileRow chooseProfile(World& world, Object& fighter, bool isEnemy, const ClassNumberOf& classNumber)
{
    return chooseProfile(world.rules, fighterFacts(world, fighter, isEnemy), isEnemy, classNumber);
}

PlanProfile applyProfileHook(World& world, Object& fighter, uint8_t side, const ClassNumberOf& classNumber)
{
    // Side 1 is the enemy side here; with another side the facts carry an empty key.
    return applyProfileHook(world.runtime, world.rules, fighter, fighterFacts(world, fighter, side == 1), side,
                            classNumber);
}

} // namespace qm::ai

namespace qm::core {

const rows::MonsterAttackRow* attackRow(World& world, Object& fighter, Object& weapon)
{
    // Tested before any key is built, so a generic fighter costs no row lookup.
    if (!world.rules.projectRules() || varInt<"battle_class">(fighter) == ai::kGenericClass) return nullptr;
    return rules::bestAttackRow(world.rules, objectVars::ruleKey(world.runtime, fighter, world.rules),
                                objectVars::ruleKey(world.runtime, weapon, world.rules));
}

} // namespace qm::core
