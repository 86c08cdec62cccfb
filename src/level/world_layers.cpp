/*
 * Builds the hook through which a new World gets its classic layer and scene loader.
 */
#include "level/world_layers.h"

#include "classic/layer.h"
#include "level/scriptlets.h"
#include "loaders/game_data.h"

namespace qm::level {
namespace {

Status prepare(void* sharedFiles, World& world)
{
    QM_TRY_ASSIGN(classic::Layer* const layer, classic::install(world.runtime));
    // The cast must name the type that worldLayers stored as its untyped context; a null context
    // stays null here.
    layer->shared = static_cast<classic::SharedFiles*>(sharedFiles);
    if (world.provider) world.play.loader = scene::providerLoader(*world.provider);
    return success();
}

} // namespace

WorldLayers worldLayers(classic::SharedFiles* sharedFiles)
{
    WorldLayers layers;
    layers.context = sharedFiles;
    layers.prepare = &prepare;
    return layers;
}

} // namespace qm::level
