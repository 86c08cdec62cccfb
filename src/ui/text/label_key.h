// The keys under which cached labels are found: a seeded 64-bit Wyhash over
// the label's text, colour, font identity and mode, in that order. The font
// is known by its role in the interface record and its line height, so a
// key means the same in every run.
#pragma once

#include "ui/text/glyph_raster.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm::ui {

// Which of the interface's fonts a label is drawn with.
enum class FontRole : uint64_t {
    Label = 1,             // the label font
    AlternativeLabel = 2,  // the smaller label font
};

// A font as the label cache takes it: none when not loaded.
struct LabelFont {
    const BitmapFont* font = nullptr;
    FontRole role = FontRole::Label;
};

// Wyhash (final version 4) of the bytes with the seed: the same as hashing
// the concatenation of the parts that the keys below feed it.
uint64_t wyhash(std::span<const uint8_t> bytes, uint64_t seed);

// Seed 2: the text, the colour, the role and the line height as 64-bit
// values, then 1 when shadowed or 0.
uint64_t cachedTextKey(std::string_view text, const TextColour& colour, const LabelFont& font, bool shadowed);

// Seed 1: the name, one zero byte, the second text, its colour, the role and
// the line height.
uint64_t hoverLabelKey(std::string_view name, std::string_view second, TextColour secondColour,
                       const LabelFont& font);

} // namespace qm::ui
