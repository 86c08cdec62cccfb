// Explosions and the sprites that effects show: a sprite record is appended
// with its frame count from the run's sprite textures.
#pragma once

#include "core/world/effect_records.h"

namespace qm {
struct World;
}

namespace qm::effects {

// One explosion sprite at the point.
void spawnExplosion(World& world, EffectPoint at);

// Appends the sprite to the World's sprites, its frame count filled from
// the sprite's frames. A sprite that does not fit is dropped.
void addSprite(World& world, const SpriteEffect& sprite);

} // namespace qm::effects
