// The explosion shown at a battle tile: the effect through the World's
// blasts seam and the explosion sound at the point's place on the picture.
#pragma once

#include <array>
#include <cstdint>

namespace qm {
struct World;
}

namespace qm::battle {

// How high above the battle floor an explosion goes off, in units of the
// level's actor scale, unless the "attack_grenade_exp" tunable says otherwise.
inline constexpr float kExplosionRise = 250.0f;

// Nothing while the level has no battle grid (its place in the world is
// unknown): no effect and no sound. A sound that cannot be queued is lost.
void explosionAt(World& world, std::array<int32_t, 2> tile);

} // namespace qm::battle
