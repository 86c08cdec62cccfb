// What the drawing reads of a model at one frame: the skinned vertex
// positions of every mesh, a named point, and the one-frame model that
// cross-fades two poses.
#pragma once

#include "level/model_cache.h"
#include "platform/result.h"

#include <array>
#include <memory_resource>
#include <vector>

namespace qm::modelFrames {

using Position = std::array<float, 3>;

// One list of positions per mesh at the frame (clamped by the caller below
// the frame count): each skinned vertex blended over its nodes' matrices,
// the rest at their rest position. Errors: OutOfMemory.
Result<std::pmr::vector<std::pmr::vector<Position>>> framePositions(std::pmr::memory_resource& memory,
                                                                   const CachedModel& model, uint32_t frame);

} // namespace qm::modelFrames
