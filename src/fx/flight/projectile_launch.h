// Turning a row's flight into a projectile of the World: its numbers
// evaluated for the attacker with the weapon's own settings, and the
// projectile appended with its arc solved and its trail.
#pragma once

#include "core/world/effect_records.h"
#include "rules/lookups/row_key.h"
#include "rules/rows/flight.h"

#include <cstdint>

namespace qm {
struct Object;
struct World;
}

namespace qm::effects {

inline constexpr uint8_t kMostTrailPoints = 255;

// The projectile the flight makes for the attacker. `proto` holds the
// caller's start values (start, target, times, defaults); `weaponKey`, when
// given, lets Setting rows naming the weapon override the trail, angle and
// ball settings. Nothing is appended.
Projectile buildProjectile(World& world, Object& attacker, const rows::Flight& flight, const Projectile& proto,
                           bool secondShot, const rules::RowKey* weaponKey);

// Appends the projectile with a fresh serial (never 0), its arc solved when
// it flies one, its names copied, and its after-image when it names a trail
// sprite and keeps points. The serial, or 0 when the projectile did not fit; an after-image
// that does not fit leaves the projectile without one.
uint32_t addProjectile(World& world, const Projectile& definition);

} // namespace qm::effects
