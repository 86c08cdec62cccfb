/*
 * Manages the memory of the per-cell arrays that the threat map and tile scoring share.
 * prepareScratch must succeed for the grid's cell count before either runs, and scratch.cells
 * records the size for which all arrays are valid, with 0 meaning none.
 */
#include "combat/ai/scratch.h"

#include <limits>

namespace qm::ai {

namespace {

template <class T>
void release(std::pmr::vector<T>& array)
{
    // Swapping with an empty vector gives the storage back, which clear() would not do. The
    // allocator is passed on because swapping vectors with unequal allocators is undefined.
    std::pmr::vector<T> empty(array.get_allocator());
    array.swap(empty);
}

} // namespace

void freeScratch(AiScratch& scratch)
{
    release(scratch.threatSum);
    release(scratch.floatLayers);
    release(scratch.visited);
    release(scratch.reachQueue);
    release(scratch.opponentThreat);
    release(scratch.opponentWalk);
    release(scratch.tileAttacks);
    scratch.cells = 0;
}

Status prepareScratch(AiScratch& scratch, size_t cells)
{
    if (cells == scratch.cells && cells != 0) return success();
    // Dividing by both factors keeps the queue's byte size and the float layer count within
    // size_t. This returns before anything is freed, so the old arrays survive an Overflow.
    if (cells > std::numeric_limits<size_t>::max() / (8 * sizeof(core::ReachScratch::Item)) / kAiFloatLayers)
        return Error::Overflow;
    freeScratch(scratch);
    if (cells == 0) return success();
    const Status made = catchOutOfMemory([&]() -> Status {
        scratch.threatSum.resize(cells);
        scratch.floatLayers.resize(cells * kAiFloatLayers);
        scratch.visited.resize(cells);
        scratch.reachQueue.resize(cells * 8 + 1);
        scratch.opponentThreat.resize(cells);
        scratch.opponentWalk.resize(cells);
        scratch.tileAttacks.resize(cells);
        return success();
    });
    if (!made.ok()) {
        freeScratch(scratch);
        return made;
    }
    // Set only after every resize succeeded, otherwise the early return above would accept
    // half-built arrays.
    scratch.cells = cells;
    return success();
}

} // namespace qm::ai
