// The battle's effects of a combat level drawn into the layer as sprites,
// so the background's depth and the models hide them: fire on burning
// tiles, flames at fighters' points, the glow sparks of free models, the
// explosion particles, the bursts, the trails and the attack balls, in that
// order. Other levels draw none of them here.
#pragma once

#include "level/layer/effects/layer_sprite.h"
#include "platform/result.h"

namespace qm {
struct World;
}

namespace qm::layer {

// Requests every sprite of the combat level's effects; `context.drawn`
// tells whether one was drawn. Errors: OutOfMemory.
Status drawLayerEffects(SpriteContext& context, World& world, float actorScaleFactor);

} // namespace qm::layer
