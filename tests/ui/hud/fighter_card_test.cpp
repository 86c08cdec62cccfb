// The fighter card drawn and read back: its place beside the pointer, the
// hp bar's fill, the grade icon and the status icons three a row.
#include "ui/hud/fighter_card.h"

#include "ui/text/text_canvas.h"

#include "solid_colours.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui::hud {
namespace {

using textTests::Rgb;
using textTests::rgbOf;
using namespace solid;

// Draws the fighter card into a test picture and finds its parts by colour, since each image in
// the set is one solid block. drawFighterCard takes the fighter's view, the image set, a label
// cache from the fixture's runtime, the fonts and the pointer; the card's place follows from the
// pointer and the name's width. The first test leaves names and fonts empty to look at bars and
// icons alone, and the second adds a font to see the name push the card left.
class FighterCard : public textTests::TextCanvas {
protected:
    // 0 the bar frame 62 × 6 grey, 1 the fill 60 × 4 red, 2 to 8 status icons
    // 5 × 5 (2 green, 3 blue, 4 white, the rest yellow), 9 to 11 grade icons
    // 7 × 7 (9 and 10 yellow, 11 white).
    TextureSet& cardSet()
    {
        return solidSet({{62, 6, kGrey}, {60, 4, kRed}, {5, 5, kGreen}, {5, 5, kBlue}, {5, 5, kWhite},
                         {5, 5, kYellow}, {5, 5, kYellow}, {5, 5, kYellow}, {5, 5, kYellow}, {7, 7, kYellow},
                         {7, 7, kYellow}, {7, 7, kWhite}});
    }
    UiRuntime runtime_;
};

TEST_F(FighterCard, PlacedBarsAndIcons)
{
    TextureSet& card = cardSet();
    // The fill is 60 × hp / max, held to the bar: 10 of 20 gives 30, and 50 of 40 gives 60. The
    // bar lies 12 below the pointer's y of 100.
    const struct {
        const char* what;
        FighterCardView fighter;
        float pointerX;
        float left;
        std::optional<int> fill;
    } cases[] = {
        {"beside the pointer", {"", 10, 20, std::nullopt, {}}, 100.0f, 140.0f, 30},
        {"kept left of 638", {"", 10, 20, std::nullopt, {}}, 600.0f, 568.0f, 30},
        {"hp -3 of max 0: no fill", {"", -3, 0, std::nullopt, {}}, 100.0f, 140.0f, std::nullopt},
        {"full", {"", 50, 40, std::nullopt, {}}, 100.0f, 140.0f, 60},
    };
    for (const auto& c : cases) {
        const textTests::Picture shown = draw([&] {
            ASSERT_TRUE(drawFighterCard(c.fighter, card, renderer(), labelCacheOf(runtime_), {}, {c.pointerX, 100.0f})
                            .ok())
                << c.what;
        });
        // The red fill covers only part of the frame, leaving grey at both ends and below it, so
        // the grey pixels still span the full 62 × 6.
        EXPECT_EQ(shown.inked(rgbOf(kGrey)), (platform::Rect{static_cast<int>(c.left), 112, 62, 6})) << c.what;
        const std::optional<platform::Rect> fill = shown.inked(rgbOf(kRed));
        EXPECT_EQ(fill.has_value(), c.fill.has_value()) << c.what;
        if (fill && c.fill) {
            EXPECT_EQ(*fill, (platform::Rect{static_cast<int>(c.left) + 1, 112, *c.fill, 4})) << c.what;
        }
    }

    FighterCardView marked{"", 5, 5, 7, {}};
    // Status 0 stays off because slot 0 holds the grade icon. Status 1 uses image 2, and so on, so
    // the three have different colours.
    marked.statuses[1] = marked.statuses[2] = marked.statuses[3] = true;
    const textTests::Picture shown = draw([&] {
        ASSERT_TRUE(drawFighterCard(marked, card, renderer(), labelCacheOf(runtime_), {}, {100.0f, 100.0f}).ok());
    });
    // The grade index 7 is held to 2: image 11 (white 7 × 7) at (X, Y'); the
    // statuses at slots 1, 2 and 3.
    EXPECT_EQ(shown.at(140, 135), rgbOf(kWhite)) << "the grade icon";
    // Slots are 17 apart: 140 + 17 = 157 for the first status and 140 + 34 = 174 for the second.
    EXPECT_EQ(shown.inked(rgbOf(kGreen)), (platform::Rect{157, 135, 5, 5}));
    EXPECT_EQ(shown.inked(rgbOf(kBlue)), (platform::Rect{174, 135, 5, 5}));
    // Read as a single pixel because the grade icon is white too, and a box around all white
    // pixels would join the two.
    EXPECT_EQ(shown.at(140, 152), rgbOf(kWhite)) << "the third status starts the second row";

    // The frame and fill images are present here, so an empty picture shows that the whole card is
    // skipped and not just its icons.
    TextureSet& small = solidSet({{62, 6, kGrey}, {60, 4, kRed}});
    const textTests::Picture none = draw([&] {
        ASSERT_TRUE(drawFighterCard(marked, small, renderer(), labelCacheOf(runtime_), {}, {100.0f, 100.0f}).ok());
    });
    EXPECT_EQ(none.inked(), std::nullopt) << "a set of fewer than 12 images draws nothing";
}

TEST_F(FighterCard, NameWidensTheCard)
{
    TextureSet& card = cardSet();
    // A glyph 11 wide advances 10, which gives the round name widths used in the cases.
    const textTests::SolidFont font = textTests::SolidFont::make({{'a', {11, 5}}});
    const CardFonts fonts{{&font.font, FontRole::Label}, {&font.font, FontRole::Label}};
    const struct {
        std::string_view name;
        float left;
    } cases[] = {
        {"aaaaaaaaa", 548.0f},  // 9 × 10 = 90 wide: 638 − 90
        {"aaaa", 568.0f},       // 40 wide: still 70
    };
    for (const auto& c : cases) {
        const FighterCardView fighter{c.name, 1, 1, std::nullopt, {}};
        const textTests::Picture shown = draw([&] {
            ASSERT_TRUE(drawFighterCard(fighter, card, renderer(), labelCacheOf(runtime_), fonts, {600.0f, 100.0f}).ok());
        });
        EXPECT_EQ(shown.inked(rgbOf(kGrey))->x, static_cast<int>(c.left)) << c.name;
    }
}

} // namespace
} // namespace qm::ui::hud
