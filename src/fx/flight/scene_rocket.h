// The rocket a scene fires from an actor: the scene's rocket template with
// the actor's launch point, the target, the sprites and the speed factor.
#pragma once

#include "core/world/effect_records.h"
#include "core/world/world_services.h"

namespace qm::effects {

// The rocket's projectile, not yet appended (its serial and direction come
// with `addProjectile`).
Projectile sceneRocket(const Object& actor, const RocketLaunch& launch);

} // namespace qm::effects
