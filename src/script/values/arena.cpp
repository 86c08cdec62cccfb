/*
 * Every text copy goes through concat, which sums the sizes, allocates once and only then copies,
 * so a failed allocation leaves no partly written text.
 */
#include "script/values/arena.h"

#include "platform/result.h"

#include <cstring>
#include <new>

namespace qm::arena {

Result<void*> allocate(std::pmr::memory_resource& arena, size_t bytes, size_t alignment)
{
    if (bytes == 0) return static_cast<void*>(nullptr);
    return catchOutOfMemory([&]() -> Result<void*> { return arena.allocate(bytes, alignment); });
}

Result<std::string_view> copyText(std::pmr::memory_resource& arena, std::string_view text)
{
    return concat(arena, {text});
}

Result<std::string_view> concat(std::pmr::memory_resource& arena, std::initializer_list<std::string_view> parts)
{
    size_t total = 0;
    for (const std::string_view part : parts) {
        // The running total never exceeds SIZE_MAX, so this subtraction cannot wrap; adding first
        // could wrap to a small total, and the copies below would overrun the storage.
        if (part.size() > SIZE_MAX - total) return Error::OutOfMemory;
        total += part.size();
    }
    if (total == 0) return std::string_view();
    QM_TRY_ASSIGN(void* const storage, allocate(arena, total, 1));
    char* const bytes = static_cast<char*>(storage);
    size_t at = 0;
    for (const std::string_view part : parts) {
        // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
        if (!part.empty()) std::memcpy(bytes + at, part.data(), part.size());
        at += part.size();
    }
    return std::string_view(bytes, total);
}

} // namespace qm::arena
