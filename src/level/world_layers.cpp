#include "level/world_layers.h"

#include "classic/layer.h"
#include "level/scriptlets.h"
#include "loaders/game_data.h"

namespace qm::level {
namespace {

Status prepare(void* context, World& world)
{
    if (context != nullptr) world.services.attackZones = static_cast<const AttackZoneRows*>(context);
    QM_TRY(classic::install(world.runtime));
    if (world.provider) world.play.loader = scene::providerLoader(*world.provider);
    return success();
}

} // namespace

WorldLayers worldLayers(const AttackZoneRows* attackZones)
{
    WorldLayers layers;
    // The context is only read back as the attack zones.
    layers.context = const_cast<AttackZoneRows*>(attackZones);
    layers.prepare = &prepare;
    return layers;
}

} // namespace qm::level
