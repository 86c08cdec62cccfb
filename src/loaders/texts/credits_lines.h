// The credits text: one shown line per text line, each drawn in one of the
// ten credits fonts; a "#" and a digit line switches the font of the lines
// after it.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm::classic {

struct CreditsLine {
    std::string_view text; // points into the credits text, trimmed
    bool hasColon = false; // "Role: Name" lines are laid out in two columns
    uint8_t font = 0;      // 0 to 9
};

// Splits at every line feed (n feeds give n + 1 lines) and trims tabs,
// carriage returns and spaces at both ends. The font starts at the language
// index, or 1 for language 0. Errors: OutOfMemory.
Result<std::vector<CreditsLine>> splitCreditsLines(std::string_view text, uint8_t language);

} // namespace qm::classic
