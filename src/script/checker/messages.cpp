/*
 * Joins fixed wording with the given names through arena::concat and returns its Result unchanged,
 * so a failed allocation reaches the caller as an error.
 */
#include "script/checker/messages.h"

#include "script/values/arena.h"

namespace qm::messages {

Result<std::string_view> hasNoParam(std::pmr::memory_resource& arena, std::string_view component,
                                    std::string_view parameter)
{
    return arena::concat(arena, {component, " has no param ", parameter});
}

Result<std::string_view> noComponent(std::pmr::memory_resource& arena, std::string_view name)
{
    return arena::concat(arena, {"no component ", name});
}

} // namespace qm::messages
