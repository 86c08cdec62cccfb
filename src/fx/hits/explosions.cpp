#include "fx/hits/explosions.h"

#include "core/world/world.h"

namespace qm::effects {

void spawnExplosion(World&, EffectPoint) {}

void addSprite(World&, const SpriteEffect&) {}

} // namespace qm::effects
