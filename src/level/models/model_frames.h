// What the drawing reads of a model at one frame: the skinned vertex
// positions of every mesh, a named point, and the one-frame model that
// cross-fades two poses. A node matrix is twelve floats: the x, y and z axis
// columns and the translation, p' = X·px + Y·py + Z·pz + T.
#pragma once

#include "level/models/model_cache.h"
#include "platform/result.h"

#include <array>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::modelFrames {

using Position = std::array<float, 3>;
using NodeMatrix = std::array<float, 12>;

// Frames at or past the frame count stand for the last frame.
uint32_t clampFrame(const Model& model, uint32_t frame);

// The node's matrix at the frame (clamped); the identity when the model has
// no matrix for it.
NodeMatrix nodeMatrix(const Model& model, uint32_t frame, uint32_t node);

// The point applied to the matrix (inline: skinning calls it for every
// weight of every vertex).
inline Position transform(const NodeMatrix& m, const Position& p)
{
    return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + m[9], m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + m[10],
            m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + m[11]};
}

// One list of positions per mesh at the frame (clamped by the caller below
// the frame count): each skinned vertex blended over its nodes' matrices,
// the rest at their rest position. Errors: OutOfMemory.
Result<std::pmr::vector<std::pmr::vector<Position>>> framePositions(std::pmr::memory_resource& memory,
                                                                   const CachedModel& model, uint32_t frame);

// The named point (ASCII case-insensitive; an empty name is the first point
// with an empty name), or none.
const ModelMarker* findPoint(const Model& model, std::string_view name);
// The point's offset, its three further floats and its node index.
Position pointOffset(const ModelMarker& point);
Position pointAngles(const ModelMarker& point);
uint32_t pointNode(const ModelMarker& point);

// Where the named point is in model space at the frame: the offset, the
// point's own offset and its node's rest position, moved by the node's
// matrix. None for a missing point, a model without nodes or a point whose
// node is past the node count.
std::optional<Position> namedPoint(const CachedModel& model, uint32_t frame, std::string_view name,
                                   const Position& offset);

// Where the pose being left is taken from, relative to the new one: moved
// by x, y, z, then turned by the angle about the vertical axis.
struct PoseOffset {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float angle = 0.0f;
};

// A node matrix of the pose being left, brought into the new pose's frame.
NodeMatrix movedPose(const NodeMatrix& source, const PoseOffset& offset);

// A one-frame copy of the model whose matrices are weight × the target frame
// + (1 - weight) × the source pose moved by the offset. The source is the
// given pose when it has the model's node count, else the model's frame.
// Errors: OutOfMemory.
Result<CachedModel> blendPose(const CachedModel& model, uint32_t frame, std::span<const NodeMatrix> pose,
                              float weight, const PoseOffset& offset, uint32_t targetFrame);

} // namespace qm::modelFrames
