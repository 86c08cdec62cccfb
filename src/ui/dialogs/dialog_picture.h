// The dialog box's text as pixels: the speaker's label and the rows of the
// current line drawn with the dialog font into the box's 530 × 63 picture,
// where the box sits, and the rows of the debug-text box shown without the
// dialog font. No renderer here.
#pragma once

#include "loaders/graphics/bitmap_font.h"
#include "ui/text/glyph_raster.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::ui {

inline constexpr uint32_t kDialogPictureWidth = 530;
inline constexpr uint32_t kDialogPictureHeight = 63;
inline constexpr float kDialogBoxX = 55.0f;

// One row of the current line, as byte offsets into its text.
struct LineRow {
    uint32_t start = 0;
    uint32_t end = 0;
};

// The speaker's display name and ":" as a 64-byte buffer holds it: at most
// 63 bytes, a longer label cut there.
std::string speakerLabel(std::string_view displayName);

// The box's top: 348, 338 while the scene named "dialog" runs, 388 in a
// cinematic scene whatever runs.
float dialogBoxTop(bool cinematic, bool dialogScene);

// The label (shadow at (71, 7), then (3, 167, 175) at (70, 6)) and each row
// with its blanks at the end dropped (shadow one right and down, then
// (181, 181, 181) from (110, 24), each next row the line height + 1 lower)
// into a 530 × 63 picture, clipped at its edges. Rows reaching past the text
// end at it.
void rasteriseDialogText(const BitmapFont& font, PixelView picture, std::string_view label, std::string_view text,
                         std::span<const LineRow> rows);

// Where in the picture its ink lies: the smallest rectangle holding every
// pixel that is not fully transparent, or the corner pixel when none is.
struct InkedArea {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 1;
    uint32_t height = 1;
};
InkedArea inkedArea(PixelView picture);

// The area's rows moved to the front of the picture's pixels, one after
// the other, as a picture of the area's size.
PixelView cropToArea(PixelView picture, const InkedArea& area);

// The debug box's rows: at most 8 of at most 76 bytes, a longer one cut at
// its last blank within the 76 (at 76 without one), the blanks after a cut skipped.
std::vector<std::string_view> debugDialogRows(std::string_view text);

} // namespace qm::ui
