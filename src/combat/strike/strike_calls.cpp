/*
 * Out-of-line helpers shared by the strike's steps: log lines, texts with fallbacks, and the
 * weapon's class row, which strikeWeaponOf packs for reuse across victims.
 */
#include "combat/strike/strike_calls.h"

#include "core/battle/battle_log.h"
#include "core/world/world.h"
#include "rules/lookups/weapon_class.h"

namespace qm::battle {

void writeChange(const BattleState& battle, std::string_view method, const Object& host, int32_t before, int32_t after)
{
    battleLog::write(battle.battleLog, {method, host.name, before, after});
}

std::string_view textOr(World& world, uint32_t id, std::string_view fallback)
{
    const std::string_view loaded = world.rules.catalogue().textById(id);
    return loaded.empty() ? fallback : loaded;
}

Status floatText(World& world, Object& object, std::string_view text, uint8_t kind)
{
    // Without a text service the strike goes on as if the text had been shown.
    if (!world.services.combatTexts) return success();
    return world.services.combatTexts->show(world, object, text, kind);
}

rows::WeaponClassRow weaponClassOf(World& world, const Object* weapon)
{
    rows::WeaponClassRow row;
    // No weapon leaves the row at its defaults.
    if (weapon) rules::weaponClass(world.rules, row, static_cast<uint32_t>(varInt<"class">(*weapon)));
    return row;
}

StrikeWeapon strikeWeaponOf(World& world, const Object* weapon)
{
    StrikeWeapon known;
    known.weapon = weapon;
    // Kept beside the row so that currentWeaponClass can notice a weapon whose "class" has changed
    // since.
    known.classNumber = weapon ? varInt<"class">(*weapon) : 0;
    known.weaponClass = weaponClassOf(world, weapon);
    return known;
}

} // namespace qm::battle
