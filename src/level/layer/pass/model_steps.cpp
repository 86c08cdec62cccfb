/*
 * Fills the layer pass's steps by gathering what a play state holds (world, model cache,
 * background lights, kept model state) into scenes and handing them to the drawing functions.
 * `lights` has to come first in a frame, since it brings the kept model state in line with the
 * current world and drops the last frame's poses before later steps use that state. A step lacking
 * something it needs draws nothing and still succeeds, while an error from a drawing function goes
 * back to the pass unchanged.
 */
#include "level/layer/pass/model_steps.h"

#include "core/world/world.h"
#include "level/layer/effects/free_models.h"
#include "level/layer/effects/layer_effects.h"
#include "level/layer/models/layer_lights.h"
#include "level/layer/models/object_models.h"
#include "level/layer/models/shadow_casts.h"
#include "level/layer/pass/layer_pass.h"
#include "level/layer/raster/shadow_raster.h"

namespace qm::layer {

ModelSteps::ModelSteps() { setEveryMeshCasts({}); }

// Replaces the earlier list rather than adding to it, so names from a previous call are gone; an
// empty span leaves just the built-in table.
void ModelSteps::setEveryMeshCasts(std::span<const std::string> names)
{
    everyMeshNames_.assign(kEveryMeshCasts.begin(), kEveryMeshCasts.end());
    everyMeshNames_.insert(everyMeshNames_.end(), names.begin(), names.end());
    // The views point into the strings of `everyMeshNames_`, so they are rebuilt last; any later
    // change to that vector would leave them dangling.
    everyMesh_.assign(everyMeshNames_.begin(), everyMeshNames_.end());
}

Status ModelSteps::lights(LayerFrame& frame)
{
    level::PlayState& state = frame.state;
    // Runs even when the world is null, so the kept state follows a world that has gone away too.
    if (LayerState* layer = layerOf(state)) {
        layer->models.follow(state.world);
        layer->models.posedActors.clear();  // the last frame's, whose arena is gone
    }
    if (state.world == nullptr) return success();
    return frameLights(frame.target, frame.arena, state.backgroundRecord.lights, *state.world);
}

Status ModelSteps::shadowGeometry(LayerFrame& frame)
{
    level::PlayState& state = frame.state;
    LayerState* layer = layerOf(state);
    // The lights record is optional and is dereferenced for the scene below, so this check must
    // stay ahead of it.
    if (layer == nullptr || state.world == nullptr || state.modelCache == nullptr || !state.backgroundRecord.lights)
        return success();
    const ShadowScene scene{*state.world, *state.modelCache, layer->models, state.actorScaleFactor,
                            state.backgroundRecord.lights->shadowLight, everyMesh_};
    return layer::shadowGeometry(frame.target, frame.arena, scene);
}

Result<bool> ModelSteps::models(LayerFrame& frame)
{
    level::PlayState& state = frame.state;
    LayerState* layer = layerOf(state);
    if (layer == nullptr || state.world == nullptr || state.modelCache == nullptr) return false;
    const ObjectScene scene{*state.world,         *state.modelCache,      state.textureCache,
                            layer->models,        state.world->camera,    state.actorScaleFactor,
                            state.viewPaused != 0, state.lastDrawTick};
    QM_TRY_ASSIGN(const bool items, drawItems(frame.target, frame.arena, scene));
    DrawnBounds selected;
    QM_TRY_ASSIGN(const bool actors, drawActors(frame.target, frame.arena, scene, selected));
    // Stored only when `drawActors` reports valid bounds; otherwise this step leaves the rectangle
    // as it was. A failure in the free models or meshes below comes too late to undo it.
    if (selected.valid) layer->selectedRect = {selected.minX, selected.minY, selected.maxX, selected.maxY, true};
    QM_TRY_ASSIGN(const bool freeModels, drawFreeModels(frame.target, frame.arena, scene));
    QM_TRY_ASSIGN(const bool meshes, drawAdditiveMeshes(frame.target, frame.arena, scene, layer->models.sprites));
    // All four draws have already run here, so the short-circuit skips none of them.
    return items || actors || freeModels || meshes;
}

Result<bool> ModelSteps::shadowRaster(LayerFrame& frame)
{
    level::PlayState& state = frame.state;
    LayerState* layer = layerOf(state);
    if (layer == nullptr || state.world == nullptr || !state.backgroundRecord.lights) return false;
    const DepthInputs inputs = depthInputs(state);
    float residual = 0.0f;
    if (frame.depth.kind == DepthModeKind::Camera) {
        // Worked out on the first camera-depth frame and reused while the kept state holds it;
        // other depth modes use a residual of 0.
        if (!layer->models.shadowResidual) layer->models.shadowResidual = shadowResidual(inputs, frame.depth);
        residual = *layer->models.shadowResidual;
    }
    const float bias = shadowBias(frame.depth, residual, inputs);
    QM_TRY(rasterShadows(frame.target, frame.arena, frame.pool, state.world->camera,
                         state.backgroundRecord.lights->shadowIntensity, bias));
    // Tells that the raster ran, not that any pixel ended up in shadow.
    return true;
}

Result<bool> ModelSteps::effects(LayerFrame& frame)
{
    level::PlayState& state = frame.state;
    LayerState* layer = layerOf(state);
    if (layer == nullptr || state.world == nullptr || state.modelCache == nullptr) return false;
    // Uses the same sprite state as the additive meshes in `models`.
    SpriteContext context{frame.target, layer->models.sprites, *state.modelCache, state.textureCache,
                          state.world->camera};
    QM_TRY(drawLayerEffects(context, *state.world, state.actorScaleFactor));
    return context.drawn;
}

} // namespace qm::layer
