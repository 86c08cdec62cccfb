// The checker's one error record: every check that refuses something fills
// it and answers LinkError; the world set-up turns it into the warning line
// of the module it drops.
#pragma once

#include "platform/error.h"

#include <cstdint>
#include <initializer_list>
#include <memory_resource>
#include <string_view>

namespace qm {

struct Diagnostic {
    std::string_view file;
    std::string_view message;  // allocated in the checker's arena
    std::string_view notes[3];  // always empty
    uint32_t line = 0;

    // Sets file and line, the parts joined as the message, empty notes:
    // LinkError, or OutOfMemory with file and line kept and no message.
    Error set(std::pmr::memory_resource& arena, std::string_view sourceName, uint32_t atLine,
              std::initializer_list<std::string_view> parts);
    // prefix + name + " is defined twice"
    Error definedTwice(std::pmr::memory_resource& arena, std::string_view sourceName, uint32_t atLine,
                       std::string_view prefix, std::string_view name);
    // A parse failure of the built-in foundation text, reported as "engine.qms".
    Error inEngineQms(std::pmr::memory_resource& arena, uint32_t atLine, std::string_view parseMessage);
};

} // namespace qm
