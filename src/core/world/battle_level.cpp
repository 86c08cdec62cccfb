/*
 * Tests a level by its class or by one variable; with no level, every test gives false.
 */
#include "core/world/battle_level.h"

#include "core/objects/object_vars.h"
#include "core/world/world.h"

namespace qm::battleLevel {

bool isCombatLevelObject(const Object* level)
{
    return level && level->cls && classNames::isCombatLevel(*level->cls);
}

bool isCombatLevel(const World& world) { return isCombatLevelObject(world.currentLevel); }

bool takesBattleScale(const World& world, bool projectContent)
{
    if (projectContent) return isCombatLevel(world);
    // Presence alone counts: an "iscombat" variable holding 0 still gives true.
    return world.currentLevel && getVar<"iscombat">(*world.currentLevel) != nullptr;
}

} // namespace qm::battleLevel
