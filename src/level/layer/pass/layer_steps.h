// The steps of the layer pass that other parts of the level renderer fill:
// the frame's lights, the shadow geometry and raster, the object models, and
// the effects of combat levels. The pass runs them in its fixed order between
// its own steps (clearing, background depth, depth sprites, the raster passes,
// upload). `LayerSteps` itself is the empty set: every step draws nothing.
#pragma once

#include "level/layer/raster/depth_keys.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"

namespace qm::level {
class PlayState;
}

namespace qm::layer {

class RasterPool;

// One frame as the steps see it; valid during the step's call.
struct LayerFrame {
    level::PlayState& state;
    LayerTarget& target;
    FrameArena& arena;  // reset at the frame's start; OutOfMemory when it refuses
    const RasterPool& pool;
    platform::FPoint scroll;
    DepthMode depth;
};

class LayerSteps {
public:
    virtual ~LayerSteps() = default;

    // The frame's lights, ambient and directional colour into the target.
    virtual Status lights(LayerFrame&) { return success(); }
    // Shadow triangles into the target; only with shadows on and a lights file.
    virtual Status shadowGeometry(LayerFrame&) { return success(); }
    // Items, actors, free models and additive meshes, submitted with
    // `addTriangle` while the pass defers; gives whether a model was drawn.
    virtual Result<bool> models(LayerFrame&) { return false; }
    // Bias, mask and shadow jobs and their dirty rectangles; only with
    // shadows on and a lights file. Gives whether the shadow raster ran.
    virtual Result<bool> shadowRaster(LayerFrame&) { return false; }
    // Fire, glows, particles, trails and attack balls of a combat level,
    // submitted while the pass defers; gives whether an effect was drawn.
    virtual Result<bool> effects(LayerFrame&) { return false; }
};

} // namespace qm::layer
