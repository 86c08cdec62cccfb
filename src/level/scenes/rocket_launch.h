// A rocket a scene fires from an actor at a point: the projectile the
// effects build from the attack kind's effect row, and the blast that goes
// off where it ends.
#pragma once

#include "platform/result.h"

#include <array>
#include <cstdint>
#include <optional>

namespace qm {
struct Object;
struct World;
}

namespace qm::level {

inline constexpr int32_t kRocketAttackKind = 1024;

// Launches the rocket of the weapon class (attack kind 1024 without one)
// from the actor toward `target`, flying at the level's speed factor, and
// queues its explosion at the target. Nothing when the effects spawn no
// projectile. Errors: OutOfMemory, the spawning's.
Status launchRocket(World& world, Object& actor, std::array<float, 3> target, std::optional<int32_t> weaponClass);

// The factor the rocket flies at: on a combat level the level's actor scale
// times 7, elsewhere the level's "speed_scale" when above 0; else 1.
float rocketSpeedFactor(const World& world);

} // namespace qm::level
