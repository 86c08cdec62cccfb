#include "fx/services/floating_texts.h"

#include "fx/hits/explosions.h"

namespace qm::fx {

Status FloatingTexts::show(World&, Object&, std::string_view, uint8_t) { return success(); }

void ExplosionBlasts::spawnExplosion(World& world, float x, float y, float z)
{
    effects::spawnExplosion(world, {x, y, z});
}

} // namespace qm::fx
