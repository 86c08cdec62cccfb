// The classic game's string table: "id=text" lines that map numeric text ids
// to texts. The texts point into the parsed bytes, which the caller keeps.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

namespace qm::texts {

// Text id (an i32 kept as its 32-bit pattern) to a slice of the parsed bytes.
using IdTextMap = std::unordered_map<uint32_t, std::string_view>;

// Lines are split at '\n' and trimmed of blanks, tabs and line ends. Blank
// lines, "//" comments, lines without '=' and lines whose key is no decimal
// i32 are skipped; a later id replaces an earlier one. The value is the text
// after the first '=' up to the line's end, with nothing removed at its start.
Result<IdTextMap> parseKeyValues(std::string_view text);

inline Result<IdTextMap> parseKeyValues(std::span<const uint8_t> bytes)
{
    return parseKeyValues(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace qm::texts
