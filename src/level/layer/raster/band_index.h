// The band index the band job sorts the target's queue into, in the pass or
// ahead of it (sortIntoBands). Inside this module only.
#pragma once

#include "level/layer/raster/raster_jobs.h"

#include <cstdint>

namespace qm::layer {

// The queue is counted into bands this many items at a time.
inline constexpr uint64_t kIndexChunk = 512;

inline uint64_t indexChunks(uint64_t items) { return (items + kIndexChunk - 1) / kIndexChunk; }

// Room for the band index of the target's queue, all but its item list,
// whose length only counting gives; false when any cannot grow.
bool prepareIndex(LayerTarget& target, uint64_t bandCount);

// The job's share of sorting the queue into bands: chunks counted until none
// is left, then the index finished by whoever counted the last chunk. The
// others wait only for chunks that threads already inside the job hold, so a
// thread that comes late, or never, holds nobody up.
void takeIndexShare(BandJob& job);

} // namespace qm::layer
