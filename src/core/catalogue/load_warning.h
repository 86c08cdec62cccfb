// Warnings that point into a script source: "warning: <source>:<line>:
// <message>", optionally followed by the name of the error that caused it.
#pragma once

#include "platform/error.h"

#include <cstdint>
#include <string_view>

namespace qm::core {

struct SourceWarning {
    std::string_view source;
    std::string_view message;
    uint32_t line = 0;
};

// Nothing at message level 0; otherwise one whole warning line.
void warnAtLine(const SourceWarning& warning);
// The same with " (<error name>)" after the message.
void warnAtLineDetail(const SourceWarning& warning, Error error);

} // namespace qm::core
