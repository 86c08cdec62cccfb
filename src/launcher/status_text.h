// What the home screen's status row says about the game folder and the
// chosen package: a title, a detail line and whether it is a warning.
#pragma once

#include "launcher/game_folder.h"
#include "platform/text.h"

#include <string_view>

namespace qm::launcher {

inline constexpr size_t kStatusDetailCapacity = 200;

struct StatusText {
    std::string_view title; // a constant text
    qm::text::FixedString<kStatusDetailCapacity> detail;
    bool warning = false;
};

// "English" for 0 and 1, then the classic editions up to 9; empty above.
std::string_view languageName(uint8_t language);

// A package name too long for the detail is cut at a whole character and
// ends in "…", so the detail always shows.
StatusText statusText(const GameFolder& folder, std::string_view packageSetting);

} // namespace qm::launcher
