/*
 * Works out the ids by which an attack's effect rows are looked up. One default source, taken from
 * the weapon, fills the flash, launch and hit sources, and without project rules that is the final
 * answer. With project rules the weapon's own variables replace it moment by moment, and the
 * attacker's attack row then replaces those, so the attack row has the last word.
 */
#include "fx/flight/weapon_sources.h"

#include "core/battle/fighter_rows.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/rules_state.h"

#include <array>
#include <optional>

namespace qm::effects {
namespace {

struct NamedSource {
    std::string_view name;
    int32_t source;
};

constexpr std::array<NamedSource, 11> kProjectileSources{{
    {"rocket", 1024},
    {"grenade", 35},
    {"stun_grenade", 33},
    {"gas_grenade", 1027},
    {"molotov", 86},
    {"knife", 40},
    {"stone", 41},
    {"napalm", 1028},
    {"bullet", 89},
    {"ball", 1072},
    {"small_ball", 1070},
}};

// A variable that is absent or not a string reads as empty, so callers need a single test for
// both.
std::string_view stringVar(const Object& object, std::string_view name)
{
    const VarSlot* slot = objectVars::varByName(object, name);
    return slot != nullptr && slot->value.isString() ? slot->value.asString() : std::string_view{};
}

int32_t defaultSource(World& world, Object& weapon)
{
    const int32_t effectsFrom = objectVars::intVarByName(weapon, "effects_from");
    const bool engineRules = world.rules.projectRules();
    // A positive effects_from always wins. A negative one counts under project rules alone: -1 is
    // returned as it is there, while otherwise it is passed over and the search goes on.
    if (effectsFrom > 0 || (effectsFrom != 0 && engineRules)) return effectsFrom;
    // The projectile name is consulted without project rules only; a name the table lacks gives 0
    // and falls through to the weapon's row.
    if (!engineRules)
        if (const int32_t named = projectileSource(stringVar(weapon, "projectile")); named != 0) return named;
    const rules::RowKey key = objectVars::ruleKey(world.runtime, weapon, world.rules);
    return rules::weaponRows(world.rules, key).effectId;
}

// A weapon's own "flash_from" and the like: 0 keeps the default, below 0 is none.
int32_t ownSource(const Object& weapon, std::string_view name, int32_t fallback)
{
    const int32_t value = objectVars::intVarByName(weapon, name);
    if (value == 0) return fallback;
    // For a default of 35, a value of 0 gives 35, 40 gives 40 and -1 gives 0.
    return value < 0 ? 0 : value;
}

// An attack row's source: a name the catalogue knows gives its id, one it
// lacks keeps the value; a number is taken when not 0, at least 0.
void overrideSource(const World& world, const rows::RefKey& key, int32_t& value)
{
    if (!key.name.empty()) {
        if (const std::optional<uint32_t> id = world.rules.catalogue().idByName(key.name))
            value = static_cast<int32_t>(*id);
        // Returns even when the name is unknown, so the number in the same key is not used as a
        // second choice.
        return;
    }
    const int32_t number = static_cast<int32_t>(key.id);
    if (number != 0) value = number < 0 ? 0 : number;
}

} // namespace

int32_t projectileSource(std::string_view name)
{
    for (const NamedSource& entry : kProjectileSources)
        if (text::equalsIgnoreCase(entry.name, name)) return entry.source;
    return 0;
}

WeaponFxSources launchWeaponEffects(World& world, Object& attacker, Object& weapon)
{
    const int32_t source = defaultSource(world, weapon);
    WeaponFxSources sources{.weapon = &weapon,
                            .flashFrom = source,
                            .launchFrom = source,
                            .hitFrom = source,
                            .strikeFrom = objectVars::classicIdInt(attacker)};
    if (!world.rules.projectRules()) return sources;

    sources.flashFrom = ownSource(weapon, "flash_from", source);
    sources.launchFrom = ownSource(weapon, "launch_from", source);
    sources.hitFrom = ownSource(weapon, "hit_from", source);
    sources.hitSound = stringVar(weapon, "hit_sound");
    // The weapon's row supplies the sound when the variable gives none.
    if (sources.hitSound.empty()) {
        const rules::RowKey key = objectVars::ruleKey(world.runtime, weapon, world.rules);
        sources.hitSound = rules::weaponRows(world.rules, key).sound;
    }
    const rows::MonsterAttackRow* row = core::attackRow(world, attacker, weapon);
    if (row == nullptr) return sources;
    // The row's general source goes in first and the particular ones after it, so these win:
    // effectsFrom 35 with flashFrom 40 gives flash 40 and, with no other overrides, launch and hit
    // 35. Reversing the order would lose the 40.
    if (!row->effectsFrom.name.empty() || row->effectsFrom.id != 0) {
        overrideSource(world, row->effectsFrom, sources.flashFrom);
        overrideSource(world, row->effectsFrom, sources.launchFrom);
        overrideSource(world, row->effectsFrom, sources.hitFrom);
    }
    overrideSource(world, row->flashFrom, sources.flashFrom);
    overrideSource(world, row->launchFrom, sources.launchFrom);
    overrideSource(world, row->hitFrom, sources.hitFrom);
    // This changes which fighter's effects are looked up; the attacker's own classic id stays when
    // the row gives no strike.
    overrideSource(world, row->strike, sources.strikeFrom);
    return sources;
}

} // namespace qm::effects
