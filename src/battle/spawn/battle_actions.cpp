/*
 * Passes each call on to the free function of the same name in this namespace and keeps no state
 * of its own. The two calls that build names and objects run inside catchOutOfMemory, because
 * strings and vectors throw when an allocation fails while callers expect a Result.
 */
#include "battle/spawn/battle_actions.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/turn_steps.h"
#include "battle/spawn/fighter_spawn.h"
#include "combat/strike/fighter_damage.h"

namespace qm::battle {

Result<Object*> Actions::addFighterAt(World& world, std::string_view name, int32_t x, int32_t y, BattleSide side,
                                      bool passive)
{
    return catchOutOfMemory([&]() -> Result<Object*> { return battle::addFighterAt(world, name, x, y, side, passive); });
}

Result<std::string_view> Actions::spawnScriptName(World& world, std::string_view name)
{
    return catchOutOfMemory([&]() -> Result<std::string_view> { return battle::spawnScriptName(world, name); });
}

Status Actions::dealDamage(BattleState& battle, World& world, uint16_t fighter, int32_t amount, int32_t bonus)
{
    // The `battle::` prefix is needed here and in the other forwards: without it the name would
    // find this very member, which would call itself without end.
    return battle::dealDamage(battle, world, fighter, amount, bonus);
}

Status Actions::endHeroTurn(BattleState& battle, World& world) { return battle::endHeroTurn(battle, world); }

void Actions::placeObject(World& world, const BattleFighter& fighter) { battle::placeObject(world, fighter); }

Object* Actions::pickWeapon(World& world, const BattleFighter& fighter) { return battle::pickWeapon(world, fighter); }

void Actions::faceNearestFoe(BattleState& battle, World& world, uint16_t fighter, bool animate)
{
    battle::faceNearestFoe(battle, world, fighter, animate);
}

void Actions::faceTile(World& world, const BattleFighter& fighter, std::array<int32_t, 2> tile)
{
    battle::faceTile(world, fighter, tile);
}

} // namespace qm::battle
