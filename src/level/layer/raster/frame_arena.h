// The layer pass's per-frame scratch (lights, shadow triangles, parts lists):
// blocks from the pass's buffer allocator, handed out in order and all taken
// back at once by `reset`, which keeps every block. After the first frames
// have grown it, a frame allocates nothing. Not thread-safe: the pass fills it
// on the main thread before the raster jobs run. What it hands out must be
// trivially destructible (nothing is destroyed at reset).
#pragma once

#include "level/layer/raster/buffer_allocator.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace qm::layer {

class FrameArena {
public:
    explicit FrameArena(BufferAllocator& allocator) : allocator_(&allocator) {}
    FrameArena(const FrameArena&) = delete;
    FrameArena& operator=(const FrameArena&) = delete;
    ~FrameArena();

    // `bytes` aligned to `alignment` (a power of two, at most that of std::max_align_t), or null when
    // a new block is refused or the size overflows.
    void* allocate(size_t bytes, size_t alignment);

    // count zero-filled values of T, or an empty span with `ok` false.
    template <class T>
    std::span<T> make(size_t count, bool& ok)
    {
        const std::span<T> values = makeUnfilled<T>(count, ok);
        for (T& value : values) value = T{};
        return values;
    }

    // make without the fill, for a list its caller writes whole before reading.
    template <class T>
    std::span<T> makeUnfilled(size_t count, bool& ok)
    {
        static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
        ok = count <= SIZE_MAX / sizeof(T);
        void* memory = ok ? allocate(count * sizeof(T), alignof(T)) : nullptr;
        ok = ok && memory != nullptr;
        if (!ok) return {};
        return {static_cast<T*>(memory), count};
    }

    // Everything handed out is free again; the blocks stay.
    void reset();

    size_t capacity() const { return capacity_; }
    size_t used() const;

private:
    struct Block {
        Block* next;
        size_t size;  // usable bytes after the header
        size_t used;
    };
    static constexpr size_t kFirstBlock = 64 * 1024;

    BufferAllocator* allocator_;
    Block* first_ = nullptr;
    Block* current_ = nullptr;
    size_t capacity_ = 0;
};

} // namespace qm::layer
