/*
 * Breaks a description into lines by glyph width, then derives the dialog's height and position.
 * The line count comes first because the height depends on it, and y in turn on the height. The
 * caller's memory record carries x from one call to the next.
 */
#include "ui/items/item_description_layout.h"

#include "platform/checked.h"

namespace qm::ui {
namespace {

int64_t glyphAdvance(const GlyphWidths& widths, char c)
{
    // The cast keeps bytes above 127 from becoming negative indices where char is signed.
    const uint32_t width = widths[static_cast<uint8_t>(c)];
    return width == 0 ? 0 : int64_t{width} - 1;
}

} // namespace

uint32_t descriptionLines(std::string_view text, const GlyphWidths& widths)
{
    uint32_t lines = 0;
    size_t at = 0;
    while (true) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) return lines;
        ++lines;
        int64_t width = 0;
        size_t end = at;
        size_t lastBlank = std::string_view::npos;
        while (end < text.size()) {
            const int64_t next = width + glyphAdvance(widths, text[end]);
            // The test includes equality, so a line is at most 140 wide.
            if (next >= kDescriptionWidth) break;
            if (text[end] == ' ') lastBlank = end;
            width = next;
            ++end;
        }
        if (end >= text.size()) return lines;
        // Break at the last blank when there is one; a line keeps at least one byte.
        at = lastBlank != std::string_view::npos && lastBlank > at ? lastBlank : (end > at ? end : end + 1);
    }
}

DescriptionLayout itemDescriptionLayout(std::string_view description, const GlyphWidths& widths, int32_t lineHeight,
                                        int32_t rows, const Object& object, std::optional<HeroRect> hero,
                                        float scrollX, DescriptionMemory& memory)
{
    DescriptionLayout layout;
    layout.lines = descriptionLines(description, widths);
    const int64_t lineSpace = int64_t{layout.lines} * (int64_t{lineHeight} + 1);
    // With a line height of 11, two lines take 24 and give 52; three take 36 and give 10 * 3 + 32
    // = 62.
    layout.height = lineSpace < 30 ? 52 : static_cast<int32_t>(10 * (lineSpace / 10) + 32);
    if (memory.object == &object) {
        layout.x = memory.x;
    } else {
        int32_t centre = 320;
        if (hero)
            centre = checked::truncateLow32(hero->left - scrollX) + checked::truncateLow32(hero->width / 2.0f);
        // A hero at left 300 and width 40 with scroll 100 has its centre at 220, so x is 280.
        layout.x = centre >= 320 ? centre - 218 : centre + 60;
        // Storing x keeps the box in place for this object even if the hero moves or the view
        // scrolls.
        memory = {&object, layout.x};
    }
    layout.y = (400 - rows * 30 - layout.height) / 2;
    return layout;
}

} // namespace qm::ui
