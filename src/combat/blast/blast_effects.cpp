/*
 * Turns a battle tile into a world point raised above the grid, spawns the explosion effect there
 * and queues a positional sound where that point projects onto the screen.
 */
#include "combat/blast/blast_effects.h"

#include "core/camera/projection.h"
#include "core/world/tick_services.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

namespace qm::battle {
namespace {

constexpr std::string_view kExplosionSound = "granat";

float explosionRise(World& world)
{
    return tunables::readFloat(world.rules.tunables(), "attack_grenade_exp", kExplosionRise);
}

} // namespace

void explosionAt(World& world, std::array<int32_t, 2> tile)
{
    if (!world.geometry.grid) return;
    // The half added to each index aims at the tile's middle: tile (3, 4) becomes grid point (3.5,
    // 4.5).
    WorldPoint point = projection::gridPoint(*world.geometry.grid, static_cast<float>(tile[0]) + 0.5f,
                                             static_cast<float>(tile[1]) + 0.5f);
    point.z += projection::actorScale(world.currentLevel) * explosionRise(world);
    world.tickServices.blasts->spawnExplosion(world, point.x, point.y, point.z);
    // Projected after the rise is added, so the sound sits with the raised effect and not with the
    // floor.
    const ProjectedPoint seen = projection::project(world.camera, point);
    std::string_view sound = world.rules.style().interfaceSounds.explosion;
    if (sound.empty()) sound = kExplosionSound;
    (void)catchOutOfMemory([&]() -> Status {
        world.sound.sounds.push_back(SoundRequest{.name = sound, .x = seen.x, .y = seen.y, .positional = 1});
        return success();
    });
}

} // namespace qm::battle
