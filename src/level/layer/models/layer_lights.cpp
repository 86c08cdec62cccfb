/*
 * Builds the frame's light list in two passes: the first counts the level's omni lights, the
 * flashes and the shocked actors, the second fills one arena block of that size in the same order.
 * Both actor walks must apply the same test, shockedActor, or the fill could run past the block.
 */
#include "level/layer/models/layer_lights.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/layer/models/layer_objects.h"
#include "script/runtime/object.h"

namespace qm::layer {
namespace {

bool shockedActor(const Object& object)
{
    // actorHost comes first because it also rules out a null host, which the later terms
    // dereference.
    return actorHost(object) && object.host->actor.placed != 0 && object.host->actor.fadeMode == 1;
}

} // namespace

Status frameLights(LayerTarget& target, FrameArena& arena, const std::optional<LevelLights>& level, const World& world)
{
    size_t count = level ? level->omni.size() : 0;
    count += world.effects.flashes.size();
    QM_TRY(forEachActor(world, [&](Object& object) -> Status {
        count += shockedActor(object) ? 1 : 0;
        return success();
    }));
    bool ok = false;
    const std::span<LayerLight> lights = arena.make<LayerLight>(count, ok);
    if (!ok) return Error::OutOfMemory;

    size_t used = 0;
    if (level) {
        target.ambient = level->ambient;
        target.directional = level->directionalColor;
        for (const OmniLight& omni : level->omni)
            lights[used++] = {omni.pos[0], omni.pos[1], omni.pos[2], omni.color[0], omni.color[1], omni.color[2], omni.range};
    } else {
        target.ambient = {kDefaultAmbient, kDefaultAmbient, kDefaultAmbient};
        target.directional = {kDefaultDirectional, kDefaultDirectional, kDefaultDirectional};
    }
    for (const Flash& flash : world.effects.flashes)
        lights[used++] = {flash.position.x, flash.position.y, flash.position.z, flash.red, flash.green, flash.blue,
                          flash.radius};
    const float levelScale = projection::actorScale(world.currentLevel);
    QM_TRY(forEachActor(world, [&](Object& object) -> Status {
        if (!shockedActor(object)) return success();
        const ActorState& state = object.host->actor;
        const objectVars::Position at = objectVars::position(object);
        // Height and range are stored unscaled: at a level scale of 0.5, a shockLightLevel of 10
        // raises the light by 5 above the actor's position.
        lights[used++] = {at.x, at.y, at.z + state.shockLightLevel * levelScale, 0.5f, 0.5f, 1.0f,
                          state.shockLightRange * levelScale};
        return success();
    }));
    // The target refers to arena memory here, so the list must not be used after the arena is
    // reset.
    target.lights = lights.first(used);
    return success();
}

} // namespace qm::layer
