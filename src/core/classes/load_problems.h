// The World's count of load problems: keys such as "class " or "scr:"
// followed by a name, with how often each occurred.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

#include <string_view>

namespace qm::world {

inline constexpr size_t kLoadProblemKeyCapacity = 256;

// Counts one occurrence of `kind` followed by `name`; a key longer than 256
// bytes is not counted. OutOfMemory when a new key cannot be kept.
Status countLoadProblem(World& world, std::string_view kind, std::string_view name);

} // namespace qm::world
