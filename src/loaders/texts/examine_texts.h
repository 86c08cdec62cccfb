// The classic examine texts: the descriptions of items and active areas, each
// under a header line of a fixed 13-byte marker and the thing's class id.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qm {

// Class id (the signed number of the header, its bits kept) to its description.
using ExamineTexts = std::unordered_map<uint32_t, std::string>;

namespace classic {

inline constexpr std::string_view kItemExamineMarker = "ITEM_EXAMINE:";
inline constexpr std::string_view kAreaExamineMarker = "AREA_EXAMINE:";

// One pass over the lines: a header opens an entry, description lines join it
// with single blanks, an empty or "#" line closes it. Bad ids and stray lines
// are skipped. Errors: OutOfMemory.
Result<ExamineTexts> readExamineTexts(std::string_view text, std::string_view marker);

} // namespace classic
} // namespace qm
