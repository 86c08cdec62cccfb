// The measure the layout tests reckon with: 7 units a code point (a broken
// UTF-8 piece counting as one), 14 high, plus the letter spacing.
#pragma once

#include "launcher/layout/text_measure.h"

namespace qm::launcher::layout::testing {

inline constexpr float kAdvance = 7.0f;
inline constexpr float kTextHeight = 14.0f;

class FixedMeasure final : public TextMeasure {
public:
    Dimensions measure(std::string_view text, const TextConfig& config) const override
    {
        const size_t count = forEachPiece(text, [](char32_t) {});
        const float spacing = count > 1 ? config.letterSpacing * static_cast<float>(count - 1) : 0.0f;
        return {kAdvance * static_cast<float>(count) + spacing, kTextHeight};
    }
};

} // namespace qm::launcher::layout::testing
