// Which effect rows an attack's moments take: the source of its flash, its
// projectile and its hit effects, and the key of the attacker's own
// fighter effects, worked out once per attack from the weapon and the
// attacker's attack row.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {
struct Object;
struct World;
}

namespace qm::effects {

// Each source is the classic id of the entity whose effect rows are meant.
struct WeaponFxSources {
    std::string_view hitSound;  // empty: none
    Object* weapon = nullptr;
    int32_t flashFrom = 0;
    int32_t launchFrom = 0;
    int32_t hitFrom = 0;
    int32_t strikeFrom = 0;  // the fighter-effect key
};

// The classic source of a weapon's "projectile" name (ASCII case ignored);
// 0 for a name the table lacks.
int32_t projectileSource(std::string_view name);

WeaponFxSources launchWeaponEffects(World& world, Object& attacker, Object& weapon);

} // namespace qm::effects
