// The layout of the object action dialog: how many lines the object's
// description takes, the description's height, and where the box stands
// beside the selected hero (kept for the object while it stays the same).
#pragma once

#include "loaders/graphics/bitmap_font.h"
#include "ui/state/inventory_ui.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {
struct Object;
}

namespace qm::ui {

inline constexpr int32_t kDescriptionWidth = 141;

struct DescriptionLayout {
    uint32_t lines = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;  // of the description
};

// The selected hero's screen rectangle, when it is an actor that has one.
struct HeroRect {
    float left = 0.0f;
    float width = 0.0f;
};

// The lines of the text in the font, each narrower than 141 pixels (a
// glyph's width less one for each present glyph): a line breaks at its last
// blank, and the next skips its leading blanks; a word wider than a line
// breaks where it reaches the edge.
uint32_t descriptionLines(std::string_view text, const GlyphWidths& widths);

// The layout for `rows` action rows: height 52 below 30 pixels of lines,
// else ten times the tens of them plus 32; x beside the hero (218 to its left
// from the middle of the screen on, else 60 to its right; centre 320 without
// a hero), or the remembered x for the same object; y centred in 400 pixels.
DescriptionLayout itemDescriptionLayout(std::string_view description, const GlyphWidths& widths, int32_t lineHeight,
                                        int32_t rows, const Object& object, std::optional<HeroRect> hero,
                                        float scrollX, DescriptionMemory& memory);

} // namespace qm::ui
