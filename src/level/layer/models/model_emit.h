// One 3D model into the layer: its frame's skinned vertices, the parts
// placed at its named points, and every triangle transformed, lit per
// vertex, projected, culled and submitted through `LayerTarget::addTriangle`
// (with the overlay and glow copies into the additive layer). Every per-frame
// list comes from the frame arena; runs on the main thread.
#pragma once

#include "core/world/camera.h"
#include "level/layer/raster/frame_arena.h"
#include "level/layer/raster/layer_target.h"
#include "level/models/model_draw.h"
#include "level/models/model_frames.h"
#include "platform/result.h"

#include <span>

namespace qm::layer {

using modelFrames::NodeMatrix;
using modelFrames::Position;

// Per mesh of a model, its vertex positions in the frame arena.
using FrameVertices = std::span<std::span<Position>>;

// A model as it is drawn this frame. With `blended` set its vertices are
// skinned from `nodes` (a cross-faded pose, one matrix per node) and the
// record's frame is 0; otherwise from the model's matrices of the record's frame.
struct PosedModel {
    const CachedModel* model = nullptr;
    std::span<const NodeMatrix> nodes;
    bool blended = false;
    Position shift{};  // added to the model's own offset: an extra body drawn where its actor's model is
};

// A model's node matrices as drawn this frame and its vertices skinned by
// them, both in the frame arena: made once and shared by the draw and the
// shadow pass.
struct SkinnedModel {
    std::span<const NodeMatrix> nodes;
    FrameVertices vertices;
};

// The node matrices of the frame (clamped; none for a model without nodes).
// Errors: OutOfMemory.
Result<std::span<NodeMatrix>> frameNodes(FrameArena& arena, const CachedModel& model, uint32_t frame);

// Every mesh's vertices skinned by the node matrices (one per node; the
// rest position for a vertex without weights or with a broken weight range).
// Errors: OutOfMemory.
Result<FrameVertices> skinVertices(FrameArena& arena, const CachedModel& model, std::span<const NodeMatrix> nodes);

// The attached model's vertices at the part's frame placed at the parent's
// point, in the parent's model space before its scale, given the parent's
// node matrices of the frame drawn. None when the parent has no nodes or the
// point's node is not below its node count. Errors: OutOfMemory.
Result<FrameVertices> placeAttachment(FrameArena& arena, const CachedModel& parent,
                                      std::span<const NodeMatrix> parentNodes, const ModelAttachment& part);

// The meshes of `model` with the given vertices under the record, at scale
// `scale` (the record's × the drawn model's own). With a parent the vertices
// are in the parent's space: its rotation and offset apply, the bounds stay
// and no overlay or glow is drawn. `shift` adds to the model's own offset.
// Errors: OutOfMemory.
Status emitModel(LayerTarget& target, FrameArena& arena, const Camera& camera, const CachedModel& model,
                 FrameVertices vertices, const ModelDraw& draw, float scale, const CachedModel* parent,
                 const Position& shift = {});

// The posed model's nodes (its cross-faded ones, else those of the record's
// frame) and its vertices skinned by them. Errors: OutOfMemory.
Result<SkinnedModel> skinModel(FrameArena& arena, const PosedModel& posed, const ModelDraw& draw);

// The model with its held part and parts, in a per-draw dirty rectangle of
// its own; the target's model bounds become the main model's, in logical
// pixels without the scroll. `skinned`, when given, is `skinModel` of the
// same pose and record, made earlier in the frame. Errors: OutOfMemory.
Status drawModel(LayerTarget& target, FrameArena& arena, const Camera& camera, const PosedModel& posed,
                 const ModelDraw& draw, const SkinnedModel* skinned = nullptr);

} // namespace qm::layer
