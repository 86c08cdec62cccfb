/*
 * Connects the model and shadow stages of a layer frame to the play state. Each step checks that
 * its inputs exist, gathers them and hands the work to a free function; a missing input gives
 * success or false, not an error. The steps share the LayerState, whose models `lights` brings in
 * line with the World.
 */
#include "level/layer/model_steps.h"

#include "core/world/world.h"
#include "level/layer/layer_lights.h"
#include "level/layer/layer_pass.h"
#include "level/layer/object_models.h"
#include "level/layer/shadow_casts.h"
#include "level/layer/shadow_raster.h"

namespace qm::layer {

Status ModelSteps::lights(LayerFrame& frame)
{
    level::PlayState& state = frame.state;
    // This comes before the null test, so the layer's models also hear of a World that is gone.
    if (LayerState* layer = layerOf(state)) layer->models.follow(state.world);
    if (state.world == nullptr) return success();
    return frameLights(frame.target, frame.arena, state.backgroundRecord.lights, *state.world);
}

Status ModelSteps::shadowGeometry(LayerFrame& frame)
{
    level::PlayState& state = frame.state;
    LayerState* layer = layerOf(state);
    if (layer == nullptr || state.world == nullptr || state.modelCache == nullptr || !state.backgroundRecord.lights)
        return success();
    const ShadowScene scene{*state.world, *state.modelCache, layer->models, state.actorScaleFactor,
                            state.backgroundRecord.lights->shadowLight};
    // The qualifier is needed, because the bare name would find this member function. The local
    // variable `layer` does not interfere, as a name before `::` is looked up among namespaces and
    // types only.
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
    // Without valid bounds the previous rectangle stays in place.
    if (selected.valid) layer->selectedRect = {selected.minX, selected.minY, selected.maxX, selected.maxY, true};
    // Both draws have already run here, so the short circuit skips no work.
    return items || actors;
}

Result<bool> ModelSteps::shadowRaster(LayerFrame& frame)
{
    level::PlayState& state = frame.state;
    LayerState* layer = layerOf(state);
    if (layer == nullptr || state.world == nullptr || !state.backgroundRecord.lights) return false;
    const DepthInputs inputs = depthInputs(state);
    float residual = 0.0f;
    if (frame.depth.kind == DepthModeKind::Camera) {
        // The residual is worked out once and kept with the layer's models until something clears
        // it; the other depth kinds use 0.
        if (!layer->models.shadowResidual) layer->models.shadowResidual = shadowResidual(inputs, frame.depth);
        residual = *layer->models.shadowResidual;
    }
    const float bias = shadowBias(frame.depth, residual, inputs);
    QM_TRY(rasterShadows(frame.target, frame.arena, frame.pool, state.world->camera,
                         state.backgroundRecord.lights->shadowIntensity, bias));
    // True means that the shadow step ran, not that a shadow is visible.
    return true;
}

} // namespace qm::layer
