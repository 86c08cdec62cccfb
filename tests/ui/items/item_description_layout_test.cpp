// The object action dialog's layout: the description's lines and height, the
// box beside the selected hero, remembered for the same object.
#include "core/world_harness.h"

#include "ui/items/item_description_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

GlyphWidths sampleWidths()
{
    GlyphWidths widths{};
    for (char c = 'a'; c <= 'z'; ++c) widths[static_cast<uint8_t>(c)] = 11;  // 10 pixels a glyph
    widths[' '] = 6;                                                          // 5 pixels
    return widths;
}

TEST(ItemDescriptionLayout, LinesStayNarrowerThan141Pixels)
{
    struct LineCase {
        std::string text;
        uint32_t lines;
    };
    const LineCase cases[] = {
        {"", 0},
        {"   ", 0},
        {"abcd", 1},
        {std::string(14, 'a'), 1},                        // 140 pixels
        {std::string(15, 'a'), 2},                        // no blank: broken at the edge
        {"aaaaaaa aaaaaaa", 2},                           // 145 pixels: broken at the blank
        {"aaaaaaa      aaaaaa", 2},                       // the next line's blanks skipped
        {"aaaa aaaa aaaa aaaa aaaa aaaa aaaa", 3},
        {std::string(300, '\x01'), 1},                    // glyphs the font lacks add nothing
    };
    for (const LineCase& c : cases) EXPECT_EQ(ui::descriptionLines(c.text, sampleWidths()), c.lines) << c.text;
}

TEST(ItemDescriptionLayout, BoxBesideTheHeroRememberedForTheObject)
{
    testing::WorldHarness harness;
    const Object* knife = harness.make("knife", HostKind::Item);
    const Object* rope = harness.make("rope", HostKind::Item);
    ui::DescriptionMemory memory;
    const GlyphWidths widths = sampleWidths();

    ui::DescriptionLayout layout =
        ui::itemDescriptionLayout("aaaaaaa aaaaaaa", widths, 14, 2, *knife, ui::HeroRect{400.5f, 51.0f}, 10.0f, memory);
    EXPECT_EQ(layout.lines, 2u);
    EXPECT_EQ(layout.height, 62);    // 30 pixels of lines
    EXPECT_EQ(layout.x, 390 + 25 - 218);
    EXPECT_EQ(layout.y, (400 - 60 - 62) / 2);

    layout = ui::itemDescriptionLayout("abc", widths, 14, 1, *knife, ui::HeroRect{0.0f, 10.0f}, 0.0f, memory);
    EXPECT_EQ(layout.x, 390 + 25 - 218);  // the same object keeps its place
    EXPECT_EQ(layout.height, 52);
    EXPECT_EQ(layout.y, (400 - 30 - 52) / 2);

    layout = ui::itemDescriptionLayout("abc", widths, 14, 1, *rope, ui::HeroRect{100.0f, 40.0f}, 0.0f, memory);
    EXPECT_EQ(layout.x, 120 + 60);
    layout = ui::itemDescriptionLayout("abc", widths, 14, 1, *knife, std::nullopt, 0.0f, memory);
    EXPECT_EQ(layout.x, 320 - 218);
    layout = ui::itemDescriptionLayout("abc", widths, 14, 9, *rope, ui::HeroRect{319.0f, 1.0f}, 0.0f, memory);
    EXPECT_EQ(layout.x, 319 + 60);
    EXPECT_EQ(layout.y, (400 - 270 - 52) / 2);
}

} // namespace
} // namespace qm
