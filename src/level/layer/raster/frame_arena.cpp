/*
 * Hands out scratch memory by advancing an offset through a linked list of blocks, adding a block
 * when none from the current one onward has room. allocate only moves forward, and reset rewinds
 * to the first block. The allocator must outlive the arena, whose destructor returns the blocks to
 * it.
 */
#include "level/layer/raster/frame_arena.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace qm::layer {

namespace {

// Keeps every payload as aligned as the allocator's blocks.
constexpr size_t kHeader = 64;

unsigned char* payload(void* block) { return static_cast<unsigned char*>(block) + kHeader; }

} // namespace

FrameArena::~FrameArena()
{
    for (Block* block = first_; block != nullptr;) {
        Block* next = block->next;
        allocator_->release(block, block->size + kHeader);
        block = next;
    }
}

void* FrameArena::allocate(size_t bytes, size_t alignment)
{
    if (alignment == 0 || alignment > alignof(std::max_align_t) || (alignment & (alignment - 1)) != 0) return nullptr;
    // The blocks after the current one are kept from earlier frames: use them in order.
    for (Block* block = current_; block != nullptr; block = block->next) {
        // Rounds up to the alignment: 10 used at alignment 8 starts at 16.
        const size_t start = (block->used + alignment - 1) & ~(alignment - 1);
        // Comparing with the room left avoids an overflow in start + bytes.
        if (start <= block->size && bytes <= block->size - start) {
            block->used = start + bytes;
            current_ = block;
            return payload(block) + start;
        }
        // reset clears only the first block, so a later one's stale count is cleared on reaching
        // it.
        if (block->next != nullptr) block->next->used = 0;
    }
    if (bytes > SIZE_MAX / 2 - kHeader) return nullptr;
    // At least the present capacity, so growth soon doubles the total.
    const size_t size = std::max({kFirstBlock, bytes, capacity_});
    void* memory = allocator_->allocate(size + kHeader);
    if (memory == nullptr) return nullptr;
    auto* block = ::new (memory) Block{nullptr, size, bytes};
    Block* last = first_;
    while (last != nullptr && last->next != nullptr) last = last->next;
    (last != nullptr ? last->next : first_) = block;
    current_ = block;
    capacity_ += size;
    return payload(block);
}

void FrameArena::reset()
{
    if (first_ != nullptr) first_->used = 0;
    current_ = first_;
}

size_t FrameArena::used() const
{
    size_t total = 0;
    for (const Block* block = first_; block != nullptr; block = block->next) {
        total += block->used;
        // Blocks past the current one may hold counts from earlier frames.
        if (block == current_) break;
    }
    return total;
}

} // namespace qm::layer
