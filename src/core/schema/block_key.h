// The key text of a data block, "<kind> <owner>::<name>", built in one place
// for the block merging, the lookups and the project's game data.
#pragma once

#include "platform/result.h"

#include <memory_resource>
#include <string_view>

namespace qm::blocks {

// kind, " ", owner, "::", name, unchanged (no case folding; "::" is written
// even for an empty owner). Errors: OutOfMemory.
Result<std::string_view> keyText(std::pmr::memory_resource& arena, std::string_view kind, std::string_view owner,
                                 std::string_view name);

} // namespace qm::blocks
