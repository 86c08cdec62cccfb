// The file, message and line of a script error, and the warning line written
// when a module is dropped for one.
#pragma once

#include "platform/error.h"
#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class TextWriter;

// The texts are borrowed from the arena of whoever filled the record.
struct ScriptError {
    std::string_view file;
    std::string_view message;
    uint32_t line = 0;

    bool empty() const { return file.empty() && message.empty() && line == 0; }
    // file ":" line ": " message (no file when it is empty)
    std::string text() const;
    // The same text into a writer; only the writer's error fails.
    Status format(TextWriter& out) const;
};

} // namespace qm

namespace qm::log {

// When warnings are on: "warning: " + the error's text + " (" + the code's name + ")".
void warnParen(const ScriptError& error, Error code);
// When warnings are on: "warning: " + the name + ": " + the error's text.
void warnColon(std::string_view name, const ScriptError& error);

} // namespace qm::log
