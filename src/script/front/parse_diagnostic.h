// The one error record of the script front end: a parse yields its tree or
// exactly one of these beside the error code.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

struct ParseDiagnostic {
    std::string_view text;     // always empty: the source name is the caller's
    std::string_view message;  // a fixed text, a text in the parse arena, or an error name
    uint32_t line = 0;
};

} // namespace qm
