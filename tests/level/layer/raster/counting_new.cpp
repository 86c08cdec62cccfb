/*
 * Replaces the global allocation functions of the program it is linked into with ones built on
 * `malloc`, `aligned_alloc` and `free`, and counts the requests made while a flag is up. The
 * operator new forms all end in `allocate`, the throwing ones through `allocateOrThrow`. The flag
 * and the counter are shared by all threads, so work done in a pool counts too, but direct calls
 * of `malloc` do not.
 */
#include "counting_new.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace qm::layer::countingNew {
namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> counted{0};

void* allocate(std::size_t bytes, std::size_t alignment) noexcept
{
    // Relaxed order is enough for a plain tally. The request is counted before it is tried, so a
    // failed one counts as well.
    if (counting.load(std::memory_order_relaxed)) counted.fetch_add(1, std::memory_order_relaxed);
    // `malloc(0)` may return null, which `allocateOrThrow` would take for a lack of memory.
    if (bytes == 0) bytes = 1;
    if (alignment <= alignof(std::max_align_t)) return std::malloc(bytes);
    // `aligned_alloc` expects a multiple of the alignment: 100 bytes at 64 become 128.
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded);
}

void* allocateOrThrow(std::size_t bytes, std::size_t alignment)
{
    void* memory = allocate(bytes, alignment);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

} // namespace

void start()
{
    // Zeroed before the flag goes up; the other way round could wipe out another thread's first
    // counts.
    counted.store(0);
    counting.store(true);
}

uint64_t stop()
{
    counting.store(false);
    return counted.load();
}

} // namespace qm::layer::countingNew

using qm::layer::countingNew::allocate;
using qm::layer::countingNew::allocateOrThrow;

void* operator new(std::size_t bytes) { return allocateOrThrow(bytes, 0); }
void* operator new[](std::size_t bytes) { return allocateOrThrow(bytes, 0); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes, 0); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes, 0); }
void* operator new(std::size_t bytes, std::align_val_t a) { return allocateOrThrow(bytes, std::size_t(a)); }
void* operator new[](std::size_t bytes, std::align_val_t a) { return allocateOrThrow(bytes, std::size_t(a)); }
void* operator new(std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(bytes, std::size_t(a));
}
void* operator new[](std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(bytes, std::size_t(a));
}
// `free` takes memory from `malloc` and `aligned_alloc` alike, so the delete forms need neither
// size nor alignment.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
