// A model drawn as an effect: its frame-0 polygons copied into the frame's
// scratch memory, turned to face a direction, scaled and projected, drawn
// with one texture (or none) in one colour.
#pragma once

#include "core/world/effect_records.h"
#include "level/models/model_cache.h"
#include "level/models/model_frames.h"
#include "level/view/effect_view.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/texture.h"

#include <array>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <string_view>

namespace qm::level {

// One mesh of a copied model: its frame-0 positions (after the model's
// rotation and offset), its texture coordinates, and its triangles as
// vertex indices (triangles naming a missing vertex are left out).
struct PolygonMesh {
    std::span<modelFrames::Position> positions;
    std::span<platform::FPoint> coordinates;
    std::span<uint32_t> indices;
};
// Arena data: trivially destructible, freed with the arena.
struct ModelPolygons {
    std::span<PolygonMesh> meshes;
};

namespace polygons {

// A deep copy of the model's polygons in `memory`. Errors: OutOfMemory.
Result<ModelPolygons> clone(std::pmr::memory_resource& memory, const CachedModel& model);

} // namespace polygons

// How an effect model is placed: its forward axis (model +z) along the
// direction (yaw = atan2(y, x), pitch = atan2(z, horizontal length)), rolled
// by the turn angle about that axis, stretched along it, scaled by scale ×
// the model's unit scale (24 when it has none), at the point.
struct ModelPose {
    EffectPoint point;
    float turnAngle = 0.0f;
    float scale = 1.0f;
    float stretch = 1.0f;
    std::array<float, 3> direction{1.0f, 0.0f, 0.0f};
};

// The placing of one pose, worked out once for every vertex.
class ModelPlacement {
public:
    ModelPlacement(const ModelPose& pose, float unitScale);
    // A point of model space (after the model's rotation and offset) in the world.
    EffectPoint place(const modelFrames::Position& point) const;

private:
    std::array<float, 3> side_{}, up_{}, forward_{};
    float sinTurn_ = 0.0f, cosTurn_ = 1.0f, scale_ = 1.0f, stretch_ = 1.0f;
    EffectPoint point_;
};

// The model-space point after the model's rotation and offset.
modelFrames::Position restPoint(const CachedModel& model, const modelFrames::Position& point);

// Draws the named model (from the context's model cache) with the texture
// (none: untextured) in its current blend mode, every vertex in the colour;
// a missing model or cache draws nothing. A refused geometry call is noted in
// the context's refusals and the drawing goes on. Points or sizes that are
// not finite draw nothing. Errors: OutOfMemory (the copy or the vertex
// buffers in the view's scratch memory).
Status drawTexturedModel(const RenderContext& context, const EffectView& view, std::string_view modelName,
                         const platform::Texture* texture, const ModelPose& pose, platform::FColour colour);

// The same for a model already at hand.
Status drawTexturedModel(const RenderContext& context, const EffectView& view, const CachedModel& model,
                         const platform::Texture* texture, const ModelPose& pose, platform::FColour colour);

} // namespace qm::level
