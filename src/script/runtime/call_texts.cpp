/*
 * Joins the pieces of two call error texts in the arena the caller passes, so a returned view is
 * good only while that arena keeps its memory.
 */
#include "script/runtime/call_texts.h"

#include "script/values/arena.h"

#include <charconv>

namespace qm {

Result<std::string_view> diag::takesArgs(std::pmr::memory_resource& arena, std::string_view name, uint32_t count)
{
    // The largest uint32_t, 4294967295, has ten digits, so to_chars always fits.
    char digits[12];
    const auto written = std::to_chars(digits, digits + sizeof digits, count);
    return arena::concat(arena, {name, " takes ", std::string_view(digits, static_cast<size_t>(written.ptr - digits)),
                                 " arguments"});
}

Result<std::string_view> diag::noMethod(std::pmr::memory_resource& arena, std::string_view owner,
                                        std::string_view method)
{
    return arena::concat(arena, {owner, " has no method ", method});
}

} // namespace qm
