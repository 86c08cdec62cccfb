// A benchmark program's own operator new, which counts every allocation of
// the program in `bench::heapAllocations`: included by one source of the
// program only. The sanitizer build's run-once leaves the allocator alone
// (the renderer's own libraries pair their allocations in ways the
// sanitizer checks), and there the count stays 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qm::bench {
inline std::atomic<uint64_t> heapAllocations{0};
} // namespace qm::bench

#ifndef QM_BENCH_ONCE
// g++ at -O3 inlines these deletes into code whose new it takes for its own,
// and then warns that free() releases what operator new allocated.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size)
{
    qm::bench::heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
