/*
 * Answers every request with OutOfMemory, without reading the model or frame and without
 * allocating anything.
 */
#include "level/model_frames.h"

namespace qm::modelFrames {

Result<std::pmr::vector<std::pmr::vector<Position>>> framePositions(std::pmr::memory_resource&, const CachedModel&,
                                                                   uint32_t)
{
    return Error::OutOfMemory;
}

} // namespace qm::modelFrames
