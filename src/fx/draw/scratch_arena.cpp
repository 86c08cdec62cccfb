/*
 * Hands out memory by moving an offset through a list of blocks, and takes a larger block from the
 * upstream resource when the kept ones have no room. Single deallocations do nothing; a reset
 * returns to the first block, and the destructor gives the blocks back.
 */
#include "fx/draw/scratch_arena.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace qm::effects {
ScratchArena::ScratchArena(std::pmr::memory_resource& upstream, size_t firstBlock)
    : upstream_(&upstream), firstBlock_(std::max<size_t>(firstBlock, 256)), blocks_(&upstream)
{
}

ScratchArena::~ScratchArena()
{
    for (const Block& block : blocks_) upstream_->deallocate(block.data, block.size, alignof(std::max_align_t));
}

void ScratchArena::reset()
{
    current_ = 0;
    used_ = 0;
}

size_t ScratchArena::capacity() const
{
    size_t total = 0;
    for (const Block& block : blocks_) total += block.size;
    return total;
}

void* ScratchArena::do_allocate(size_t bytes, size_t alignment)
{
    alignment = std::max(alignment, alignof(std::max_align_t));
    if (bytes == 0) bytes = 1;
    // The kept blocks first, from the one in use on.
    while (current_ < blocks_.size()) {
        Block& block = blocks_[current_];
        void* at = block.data + used_;
        size_t room = block.size - used_;
        if (std::align(alignment, bytes, at, room) != nullptr) {
            // std::align has taken the padding off `room`, so the offset counts padding and bytes.
            used_ = block.size - room + bytes;
            return at;
        }
        // The rest of this block stays unused until the next reset.
        ++current_;
        used_ = 0;
    }
    if (bytes > SIZE_MAX / 2 - alignment) throw std::bad_alloc();
    const size_t grown = blocks_.empty() ? firstBlock_ : std::min(blocks_.back().size, SIZE_MAX / 4) * 2;
    // The added alignment leaves room for any padding, so the repeated call below succeeds.
    const size_t size = std::max(grown, bytes + alignment);
    // Reserved first, so the push_back cannot throw and lose the new block.
    blocks_.reserve(blocks_.size() + 1);
    Block block{static_cast<std::byte*>(upstream_->allocate(size, alignof(std::max_align_t))), size};
    blocks_.push_back(block);
    current_ = blocks_.size() - 1;
    used_ = 0;
    return do_allocate(bytes, alignment);
}

} // namespace qm::effects
