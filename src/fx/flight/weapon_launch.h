// An attack's effects at its moments: the flash at the attacker, the
// effects where the strike lands, and the projectile of each shot, from the
// effect rows its sources name.
#pragma once

#include "core/world/effect_records.h"
#include "fx/flight/weapon_sources.h"
#include "rules/lookups/row_key.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::effects {

// The flash: the attacker's fighter effects for the flash source when they
// have a flash list, else the flash list of the source's effect row.
void spawnWeaponEffects(World& world, Object& attacker, const WeaponFxSources& sources, EffectPoint point);

// Where the strike lands: the hit list of the flash source's effect row, the
// attacker's fighter effects for the hit source (the second-shot list for a
// second shot when the row has one), then the attack's flash, sound and hit.
void spawnStrikeEffects(World& world, Object& attacker, const WeaponFxSources& sources, EffectPoint point,
                        bool secondShot);

// The projectile of the source's effect row toward the point (its height
// raised by 300 x the level scale): its serial, 0 when the row is missing,
// has no flight or the projectile does not fit.
uint32_t launchProjectile(World& world, Object& attacker, int32_t source, EffectPoint target, bool secondShot,
                          const rules::RowKey* weaponKey);

// The shots of an attack: the sources worked out and the launch source's
// projectile launched.
uint32_t launchFirstShot(World& world, Object& attacker, Object& weapon, EffectPoint target);
uint32_t launchSecondShot(World& world, Object& attacker, Object& weapon, EffectPoint target);

} // namespace qm::effects
