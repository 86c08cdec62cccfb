// The file, message and line of a script error, and the warning line written
// when a module is dropped for one.
#pragma once

#include "platform/error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// The texts are borrowed from the arena of whoever filled the record.
struct ScriptError {
    std::string_view file;
    std::string_view message;
    uint32_t line = 0;

    bool empty() const { return file.empty() && message.empty() && line == 0; }
    // file ":" line ": " message
    std::string text() const;
};

} // namespace qm

namespace qm::log {

// When warnings are on: "warning: " + the error's text + " (" + the code's name + ")".
void warnParen(const ScriptError& error, Error code);

} // namespace qm::log
