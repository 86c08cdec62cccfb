// Long paths in a narrow box: the start gives way to "…" so that the end,
// which names the folder, stays in view.
#pragma once

#include "launcher/layout/element.h"
#include "launcher/layout/text_measure.h"

#include <span>
#include <string_view>

namespace qm::launcher::layout {

inline constexpr std::string_view kEllipsis = "\u2026";

// The text to show in `room` units: the whole text when it fits, when room
// is not above 0 or when it is empty; otherwise "…" followed by the longest
// end of the text (cut between whole characters, a broken UTF-8 piece
// counting as one) that fits, built in `scratch`. When no end fits, or the
// shortened text does not fit `scratch`, the whole text.
std::string_view cutPathStart(std::string_view text, float room, const TextMeasure& measure,
                              const TextConfig& config, std::span<char> scratch);

} // namespace qm::launcher::layout
