// Explosions and the sprites that effects show: a sprite record is appended
// with its frame count from the run's sprite textures.
#pragma once

#include "core/world/effect_records.h"
#include "platform/result.h"

namespace qm {
struct World;
}

namespace qm::effects {

// The frame count an explosion keeps when the World has no sprite textures.
inline constexpr uint32_t kUnknownExplosionFrames = 20;

// One explosion sprite at the point: 1000 wide ("explosion_scale") lifted by
// 700 times the level's actor scale in a battle level, half as wide again at
// the point's height elsewhere. Errors: OutOfMemory, the sprite dropped.
Status spawnExplosion(World& world, EffectPoint at);

// Appends the sprite to the World's sprites. With the World's sprite
// textures its frame count becomes the sprite's (1 for a sprite they do not
// have); without them the record's own count stays. Errors: OutOfMemory,
// the sprite dropped.
Status addSprite(World& world, const SpriteEffect& sprite);
// The frame count addSprite gives a sprite, for one filled in place in the
// World's sprites.
void takeFrameCount(const World& world, SpriteEffect& sprite);

} // namespace qm::effects
