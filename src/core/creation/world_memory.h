// The memory every World of a game draws on (`WorldMaker::worldAllocator`):
// blocks a World frees are kept and handed to the next World that asks for
// their size, so a level change does not map and fault in its memory again.
#pragma once

#include <array>
#include <cstddef>
#include <memory_resource>

namespace qm {

// Small requests are carved from slabs; larger ones, and those more aligned
// than max_align_t, are taken one by one from upstream, rounded up to a
// quarter of their power of two; alignments above a page or above the
// block's own power of two pass straight through. A freed block goes to the list of its size
// and is not returned to upstream before `release` or the destructor. Not
// thread-safe, like the Worlds it serves. Kept blocks are poisoned for the
// address sanitizer, so a pointer that outlives its World still faults when
// it is read.
class WorldMemory final : public std::pmr::memory_resource {
public:
    explicit WorldMemory(std::pmr::memory_resource& upstream = *std::pmr::new_delete_resource());
    ~WorldMemory() override;
    WorldMemory(const WorldMemory&) = delete;
    WorldMemory& operator=(const WorldMemory&) = delete;

    // Returns every kept block and slab to upstream. No block of this
    // resource may be in use.
    void release();

    // Bytes handed out and not freed, and bytes kept for reuse.
    size_t inUse() const { return inUse_; }
    size_t kept() const { return kept_; }

    static constexpr size_t kSmallLimit = 1024;  // larger requests get blocks of their own

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Slab {
        Slab* next;
    };

    static constexpr size_t kSmallStep = 16;
    static constexpr size_t kSmallClasses = kSmallLimit / kSmallStep;
    static constexpr size_t kLargeClasses = 4 * 64;
    static constexpr size_t kSlabBytes = size_t{64} << 10;

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* block, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    // The list of a request's size and the bytes of its blocks.
    struct Slot {
        FreeBlock** list;  // none: passed straight to upstream
        size_t bytes;
        size_t alignment;
        bool carved;  // from a slab
    };
    Slot slotFor(size_t bytes, size_t alignment);
    void* carve(size_t blockBytes);

    std::pmr::memory_resource& upstream_;
    std::array<FreeBlock*, kSmallClasses> small_{};
    std::array<FreeBlock*, kLargeClasses> large_{};
    Slab* slabs_ = nullptr;
    std::byte* slabNext_ = nullptr;
    std::byte* slabEnd_ = nullptr;
    size_t inUse_ = 0;
    size_t kept_ = 0;
};

} // namespace qm
