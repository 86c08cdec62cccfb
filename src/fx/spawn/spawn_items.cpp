#include "fx/spawn/spawn_items.h"

#include "core/world/world.h"

namespace qm::effects {

void spawnItems(World&, Object&, rows::EffectParts, EffectPoint, Object*) {}

} // namespace qm::effects
