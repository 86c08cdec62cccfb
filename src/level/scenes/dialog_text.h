// A dialog line's text laid out for the dialog box (pages of at most two
// rows, each row the longest run of whole words narrower than the box) and
// its display time shared out over those pages.
#pragma once

#include "core/world/scene_play.h"
#include "loaders/graphics/bitmap_font.h"

#include <cstdint>
#include <string_view>

namespace qm::level::dialogText {

// A row must stay narrower than this many pixels.
inline constexpr uint64_t kBoxWidth = 396;

// Fills the text's pages and page count and sets the current page to 0.
// Without widths the whole text is one row of one page; an empty text has
// no page. A word wider than the box takes a row alone; text beyond the
// sixteenth page is not shown. Only the first 4 GiB of a text are laid out.
// A glyph counts its width less one (a missing glyph 0), summed in 64 bits.
void layout(DialogText& text, const GlyphWidths* widths, std::string_view line);

// Sets the total time to `seconds`, restarts the page and, for a positive
// time and at least one page, gives each page its share by its bytes of
// `length`; the last page gets the rest and half a second more.
void timeLines(DialogText& text, uint32_t length, float seconds);

} // namespace qm::level::dialogText
