// The shadow raster of a frame: the shadow triangles into the coverage mask
// and its 256 × 256 count map, then the shadow job darkening the layer where
// the count map says so and the background's depth allows, and the dirty
// rectangles of the groups it touched. The depth bias keeps the floor's own
// depth noise from hiding shadows.
#pragma once

#include "core/world/camera.h"
#include "level/layer/raster/depth_keys.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "level/layer/raster/raster_jobs.h"
#include "platform/result.h"

#include <optional>

namespace qm::layer {

class RasterPool;

// The height rates of the 3D camera's axes as the shadow job reads them.
ShadowCamera shadowCamera(const Camera& camera);

// The largest residual of the camera depth over the depth picture's value
// at the sample points that lies within twice the tolerance (0 without such
// or without the 3D camera).
float shadowResidual(const DepthInputs& inputs, const DepthMode& mode);

// The depth bias of the shadow planes: under a camera depth mode 0.002 × the
// span plus what the residual exceeds the tolerance by; otherwise 0.002 × the
// level's depth range when it has one.
float shadowBias(const DepthMode& mode, float residual, const DepthInputs& inputs);

// Mask, count map, shadow job and dirty rectangles; empties `shadowTris`.
// Errors: OutOfMemory (the count map).
Status rasterShadows(LayerTarget& target, FrameArena& arena, const RasterPool& pool, const Camera& camera,
                     float strength, float bias);

// The group rectangle (in cells) scaled to render pixels and merged into the
// frame's rectangle and a per-draw rectangle.
void addShadowRect(LayerTarget& target, const PixelRect& cells);

} // namespace qm::layer
