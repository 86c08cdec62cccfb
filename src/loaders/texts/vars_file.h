// Variables files of classic world objects: "name=value" lines giving an
// object's initial variables, read from variables\<name>.var of an archive.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::vars {

// Both texts point into the file's bytes.
struct VarPair {
    std::string_view name;
    std::string_view value;
};

// Lines are split at '\n' and trimmed of blanks, tabs and line ends; lines
// without '=' are skipped (there are no comments). The name is the text before
// the first '=', the value the text after it, both trimmed of blanks and tabs.
// Every pair is kept in file order, duplicate names included.
Result<std::vector<VarPair>> parse(std::string_view text);

inline Result<std::vector<VarPair>> parse(std::span<const uint8_t> bytes)
{
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace qm::vars
