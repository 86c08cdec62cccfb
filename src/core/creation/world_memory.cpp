/*
 * Serves memory requests from lists of freed blocks, so what one owner frees can go to the next
 * request of the same size class. Allocation and deallocation both derive the list from the byte
 * count and alignment alone; no block stores its size, so it must come back with the same two
 * values it was asked for with. An empty list falls back to a slab for small blocks and to
 * upstream for large ones. A freed block carries its list's link in its own first bytes.
 */
#include "core/creation/world_memory.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define QM_WORLD_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_WORLD_MEMORY_ASAN 1
#endif
#endif

#ifdef QM_WORLD_MEMORY_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace qm {
namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr unsigned kLargestPowerOfTwo = 47;  // larger requests pass straight to upstream

void poison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes)
{
#ifdef QM_WORLD_MEMORY_ASAN
    ASAN_POISON_MEMORY_REGION(block, bytes);
#endif
}

void unpoison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes)
{
#ifdef QM_WORLD_MEMORY_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#endif
}

constexpr size_t kPage = 4096;

// The blocks of a large list: four sizes between two powers of two, so a
// block is at most a quarter larger than asked, each aligned to the largest
// power of two it holds up to a page (pool resources ask for their chunks
// so aligned).
struct LargeBlocks {
    size_t bytes;
    size_t alignment;
};

// Inverse of largeIndex: the low two bits choose five to eight eighths of the power of two. Index
// 44 gives power 11 and 5 << 8, which is 1280 bytes aligned to 1024. An index below 12 would make
// the shift count wrap; slotFor asks for none under 44.
LargeBlocks largeBlocks(size_t index)
{
    const size_t power = index / 4;
    const size_t bytes = (index % 4 + 5) << (power - 3);
    return {bytes, std::min(std::bit_floor(bytes), kPage)};
}

// Taking the size less one keeps an exact block size in its own class: 1280 gives 1279 >> 8 = 4
// and index 44, while 1281 gives 5 and index 45, a block of 1536.
size_t largeIndex(size_t bytes)
{
    const size_t last = bytes - 1;
    const size_t power = static_cast<size_t>(std::bit_width(last));  // bytes <= 2^power
    return power * 4 + (last >> (power - 3)) - 4;
}

} // namespace

WorldMemory::WorldMemory(std::pmr::memory_resource& upstream) : upstream_(upstream) {}

WorldMemory::~WorldMemory()
{
    release();
}

WorldMemory::Slot WorldMemory::slotFor(size_t bytes, size_t alignment)
{
    if (alignment <= kAlignment && bytes <= kSmallLimit) {
        const size_t index = bytes == 0 ? 0 : (bytes - 1) / kSmallStep;
        return {&small_[index], (index + 1) * kSmallStep, kAlignment, true};
    }
    if (bytes > (size_t{1} << kLargestPowerOfTwo)) return {nullptr, bytes, alignment, false};
    // A small request with a strict alignment counts as 1025 bytes, so 100 bytes aligned to 64 get
    // a 1280-byte block.
    const size_t index = largeIndex(bytes > kSmallLimit ? bytes : kSmallLimit + 1);
    const LargeBlocks blocks = largeBlocks(index);
    if (alignment > blocks.alignment) return {nullptr, bytes, alignment, false};
    return {&large_[index], blocks.bytes, blocks.alignment, false};
}

void* WorldMemory::do_allocate(size_t bytes, size_t alignment)
{
    const Slot slot = slotFor(bytes, alignment);
    if (!slot.list) return upstream_.allocate(bytes, alignment);
    if (FreeBlock* const kept = *slot.list) {
        // The link lies in poisoned bytes, so the block is unpoisoned before next is read.
        unpoison(kept, slot.bytes);
        *slot.list = kept->next;
        kept_ -= slot.bytes;
        inUse_ += slot.bytes;
        return kept;
    }
    void* const made = slot.carved ? carve(slot.bytes) : upstream_.allocate(slot.bytes, slot.alignment);
    inUse_ += slot.bytes;
    return made;
}

void WorldMemory::do_deallocate(void* block, size_t bytes, size_t alignment)
{
    const Slot slot = slotFor(bytes, alignment);
    if (!slot.list) {
        upstream_.deallocate(block, bytes, alignment);
        return;
    }
    FreeBlock* const freed = static_cast<FreeBlock*>(block);
    freed->next = *slot.list;
    *slot.list = freed;
    poison(block, slot.bytes);
    inUse_ -= slot.bytes;
    kept_ += slot.bytes;
}

// A small block from the current slab, or from a new one; the tail of a
// slab too short for the block is left unused.
void* WorldMemory::carve(size_t blockBytes)
{
    // Both pointers start null, so the first call finds no room and takes a slab.
    if (static_cast<size_t>(slabEnd_ - slabNext_) < blockBytes) {
        std::byte* const made = static_cast<std::byte*>(upstream_.allocate(kSlabBytes, kAlignment));
        Slab* const slab = reinterpret_cast<Slab*>(made);
        slab->next = slabs_;
        slabs_ = slab;
        // The header takes a full alignment step to keep the blocks behind it aligned, and stays
        // unpoisoned so its link can be read.
        slabNext_ = made + kAlignment;
        slabEnd_ = made + kSlabBytes;
        poison(slabNext_, kSlabBytes - kAlignment);
    }
    void* const block = slabNext_;
    slabNext_ += blockBytes;
    unpoison(block, blockBytes);
    return block;
}

void WorldMemory::release()
{
    for (size_t index = 0; index < large_.size(); ++index) {
        if (!large_[index]) continue;
        const LargeBlocks blocks = largeBlocks(index);
        for (FreeBlock* block = large_[index]; block;) {
            unpoison(block, blocks.bytes);
            FreeBlock* const next = block->next;
            upstream_.deallocate(block, blocks.bytes, blocks.alignment);
            block = next;
        }
        large_[index] = nullptr;
    }
    while (slabs_) {
        Slab* const next = slabs_->next;
        unpoison(slabs_, kSlabBytes);
        upstream_.deallocate(slabs_, kSlabBytes, kAlignment);
        slabs_ = next;
    }
    // Small free blocks lie inside the slabs just returned, so their lists are dropped without
    // being walked.
    small_.fill(nullptr);
    slabNext_ = nullptr;
    slabEnd_ = nullptr;
    kept_ = 0;
}

} // namespace qm
