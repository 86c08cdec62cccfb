// Where the layer's buffers come from: an allocator that answers null instead
// of throwing, so that a refused buffer is an error value and a half-built
// target can be undone. Tests hand in one that refuses chosen calls.
#pragma once

#include <cstddef>

namespace qm::layer {

class BufferAllocator {
public:
    virtual ~BufferAllocator() = default;
    // Bytes aligned for any scalar, or null.
    virtual void* allocate(size_t bytes) noexcept = 0;
    virtual void release(void* memory, size_t bytes) noexcept = 0;
};

// The process heap, through the non-throwing operator new.
BufferAllocator& heapAllocator();

} // namespace qm::layer
