// The warning line of a component that could not be attached to a fighter:
// where its script failed, why, and which component on which object.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::core {

struct ComponentWarning {
    std::string_view file;
    uint32_t line = 0;
    std::string_view message;
    std::string_view component;
    std::string_view object;
};

// "warning: <file>:<line>: <message> (<component> on <object>)", when the
// log admits warnings.
void componentWarning(const ComponentWarning& warning);

} // namespace qm::core
