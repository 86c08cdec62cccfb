#include "level/world_layers.h"

#include "classic/layer.h"
#include "level/scriptlets.h"
#include "loaders/game_data.h"

namespace qm::level {
namespace {

Status prepare(void*, World& world)
{
    QM_TRY(classic::install(world.runtime));
    if (world.provider) world.play.loader = scene::providerLoader(*world.provider);
    return success();
}

} // namespace

WorldLayers worldLayers()
{
    WorldLayers layers;
    layers.prepare = &prepare;
    return layers;
}

} // namespace qm::level
