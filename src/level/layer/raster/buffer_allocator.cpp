/*
 * Gives the process one shared heap allocator, built on first use, that answers null when memory
 * is refused and frees without needing the size.
 */
#include "level/layer/raster/buffer_allocator.h"

#include <new>

namespace qm::layer {

namespace {

class HeapAllocator final : public BufferAllocator {
public:
    void* allocate(size_t bytes) noexcept override { return ::operator new(bytes, std::nothrow); }
    void release(void* memory, size_t) noexcept override { ::operator delete(memory); }
};

} // namespace

BufferAllocator& heapAllocator()
{
    static HeapAllocator heap;
    return heap;
}

} // namespace qm::layer
