// The effects pass's scratch memory: blocks taken from an upstream resource
// and kept with their capacity; `reset` makes all of it free again without
// giving any back, so a steady frame allocates nothing new. Not thread-safe.
// Memory handed out before a reset must not be used after it.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace qm::effects {

class ScratchArena final : public std::pmr::memory_resource {
public:
    explicit ScratchArena(std::pmr::memory_resource& upstream = *std::pmr::new_delete_resource(),
                          size_t firstBlock = 64 * 1024);
    ~ScratchArena() override;
    ScratchArena(const ScratchArena&) = delete;
    ScratchArena& operator=(const ScratchArena&) = delete;

    // Everything handed out is free again; the blocks stay.
    void reset();
    // The bytes held in blocks.
    size_t capacity() const;

private:
    struct Block {
        std::byte* data = nullptr;
        size_t size = 0;
    };

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void*, size_t, size_t) override {}
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    std::pmr::memory_resource* upstream_;
    size_t firstBlock_;
    // The block list itself lives on the upstream resource.
    std::pmr::vector<Block> blocks_;
    size_t current_ = 0;  // the block being handed out
    size_t used_ = 0;     // bytes of it handed out
};

} // namespace qm::effects
