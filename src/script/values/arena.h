// Allocation from the std::pmr arenas that own script texts, lists and
// records: a failed allocation becomes Error::OutOfMemory, never an exception.
#pragma once

#include "platform/result.h"

#include <cstddef>
#include <initializer_list>
#include <memory_resource>
#include <string_view>

namespace qm::arena {

// Raw storage; `bytes` 0 gives nullptr without touching the arena.
Result<void*> allocate(std::pmr::memory_resource& arena, size_t bytes, size_t alignment);

// Uninitialised storage for `count` objects of a trivially destructible type;
// a byte count that overflows is OutOfMemory.
template <class T>
Result<T*> allocateArray(std::pmr::memory_resource& arena, size_t count)
{
    static_assert(std::is_trivially_destructible_v<T>, "arena memory is never destroyed item by item");
    if (count > SIZE_MAX / sizeof(T)) return Error::OutOfMemory;
    QM_TRY_ASSIGN(void* const storage, allocate(arena, count * sizeof(T), alignof(T)));
    return static_cast<T*>(storage);
}

// A copy of the text in the arena; the empty text needs no storage.
Result<std::string_view> copyText(std::pmr::memory_resource& arena, std::string_view text);

// The parts one after another, as one new text in the arena.
Result<std::string_view> concat(std::pmr::memory_resource& arena, std::initializer_list<std::string_view> parts);

} // namespace qm::arena
