/*
 * Key parts are joined in the caller's arena: "fighter", "characters", "c_scout" give "fighter
 * characters::c_scout".
 */
#include "core/schema/block_key.h"

#include "script/values/arena.h"

namespace qm::blocks {

Result<std::string_view> keyText(std::pmr::memory_resource& arena, std::string_view kind, std::string_view owner,
                                 std::string_view name)
{
    return arena::concat(arena, {kind, " ", owner, "::", name});
}

} // namespace qm::blocks
