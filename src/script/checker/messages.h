// Checker message texts that name a component, built in the checker's arena.
#pragma once

#include "platform/result.h"

#include <memory_resource>
#include <string_view>

namespace qm::messages {

// component + " has no param " + parameter
Result<std::string_view> hasNoParam(std::pmr::memory_resource& arena, std::string_view component,
                                    std::string_view parameter);
// "no component " + name
Result<std::string_view> noComponent(std::pmr::memory_resource& arena, std::string_view name);

} // namespace qm::messages
