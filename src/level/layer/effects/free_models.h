// The World's effect models the layer draws after the actors: the free
// models (the glowing look a morphing actor turns into, at the glow's place
// and opacity) and the additive meshes (a marker model held at a named point
// of an actor's model, textured by an effect sprite's frame and added to the
// additive buffer without culling).
#pragma once

#include "level/layer/models/effect_sprites.h"
#include "level/layer/models/object_models.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "platform/result.h"

#include <cstdint>

namespace qm {
struct ModelAnimation;
}

namespace qm::layer {

// The frame of a free model's animation at its time: first + trunc(time)
// mod the animation's length; 0 without an animation, for a time below 0
// or not a number, or for an animation whose last frame is before its first.
uint32_t freeModelFrame(const ModelAnimation* animation, float time);

// Each free model not finished. Gives whether one was drawn. Errors: OutOfMemory.
Result<bool> drawFreeModels(LayerTarget& target, FrameArena& arena, const ObjectScene& scene);

// Each additive mesh whose start wait is over, on an actor placed, enabled
// and not deleted. Gives whether one was drawn. Errors: OutOfMemory.
Result<bool> drawAdditiveMeshes(LayerTarget& target, FrameArena& arena, const ObjectScene& scene,
                                EffectSprites& sprites);

} // namespace qm::layer
