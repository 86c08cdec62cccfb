// The frame arena as a polymorphic memory resource, for the standard lists
// the model records carry (a draw record's parts). Freeing gives nothing
// back: the arena takes all its memory back at the frame's reset.
#pragma once

#include "level/layer/raster/frame_arena.h"

#include <cstddef>
#include <memory_resource>
#include <new>

namespace qm::layer {

class ArenaResource final : public std::pmr::memory_resource {
public:
    explicit ArenaResource(FrameArena& arena) : arena_(&arena) {}

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        void* memory = arena_->allocate(bytes, std::min(alignment, alignof(std::max_align_t)));
        if (memory == nullptr) throw std::bad_alloc();
        return memory;
    }
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    FrameArena* arena_;
};

} // namespace qm::layer
