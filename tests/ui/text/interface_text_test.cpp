// Glyph-page text, menu text and sheet text drawn with the renderer and read
// back: the glyph choice, the measure and centring, the tint and alpha set
// for the line and undone after it, the menu glyphs' rectangles and the
// sheet's cells.
#include "ui/text/interface_text.h"
#include "ui/text/menu_text.h"

#include "text_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm::ui {
namespace {

using textTests::Rgb;
namespace font = fixtures::message_font;

// Adds one check to the shared canvas. The fixture holds the glyph cells and pages, so a test may
// change cells_ or pageOf_ after messageFont() and the next draw sees the change.
class InterfaceText : public textTests::TextCanvas {
protected:
    // The tint and blend mode live on the page textures, not on the font. A line that left them
    // set would colour whatever is drawn from the same page next, so the tint must be back at
    // opaque white.
    void expectPagesReset(const UiFont& shown, platform::BlendMode blend, const char* what)
    {
        for (const platform::Texture* page : shown.pages) {
            if (page == nullptr) continue;
            EXPECT_EQ(page->colourMod(), (platform::FColour{1.0f, 1.0f, 1.0f, 1.0f})) << what;
            EXPECT_EQ(page->blendMode(), blend) << what;
        }
    }
};

TEST_F(InterfaceText, LinesOfTheMessageFont)
{
    const struct {
        const char* what;
        // The case with a byte that has no glyph is written as two literals because "\x01a" would
        // be read as the single byte 0x1A.
        std::string_view text;
        TextTint colour;
        float brightness;
        float scale;
        bool upperCaseCell;  // "H" gets a cell of its own: the digit 0's
        // No value means that not one pixel was drawn.
        std::optional<platform::Rect> inked;
        // The colour expected at the top left pixel of the inked rectangle, after brightness and
        // clamping; half of 255 comes out as 128.
        Rgb ink;
    } cases[] = {
        {"HP with lower-case cells draws hp", "HP", {1.0f, 0.5f, 0.0f}, 1.0f, 1.0f, false, {{92, 95, 15, 10}},
         {255, 128, 0}},
        {"an upper-case cell wins", "H", {1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, true, {{96, 96, 7, 8}}, {255, 255, 255}},
        {"14 times the scale for a byte without a glyph, still centred", "\x01"
                                                                          "a",
         {0.0f, 1.0f, 0.0f}, 1.0f, 2.0f, false, {{106, 90, 14, 20}}, {0, 255, 0}},
        {"brightness scales the colour", "a", {1.0f, 1.0f, 1.0f}, 0.5f, 1.0f, false, {{96, 95, 7, 10}},
         {128, 128, 128}},
        {"channels past 1 are clamped", "a", {1.7f, -0.2f, 1.0f}, 1.0f, 1.0f, false, {{96, 95, 7, 10}},
         {255, 0, 255}},
        {"an empty text draws nothing", "", {1.0f, 1.0f, 1.0f}, 1.0f, 1.0f, false, std::nullopt, {0, 0, 0}},
    };
    // The rectangles fit an advance of 8 for a 7 wide letter. "HP" is 16 wide and starts at 100 −
    // 8 = 92, with 15 columns inked. At scale 2 the byte without a glyph takes 14 × 2 = 28 and "a"
    // takes 16, so the line of 44 starts at 78 and the "a" at 106.
    for (const auto& c : cases) {
        const UiFont shown = messageFont();
        if (c.upperCaseCell) {
            // Set after messageFont() and before the draw, so the lookup of "H" finds this cell
            // instead of falling back to "h".
            cells_['H'] = cells_['0'];
        }
        const textTests::Picture picture = draw([&] {
            // A failing ASSERT leaves just the lambda, not the test; the checks after the draw
            // still run.
            ASSERT_TRUE(drawText(shown, renderer(), c.text, c.colour, platform::BlendMode::Blend,
                                 {100.0f, 100.0f, c.scale},
                                 c.brightness, false)
                            .ok());
        });
        EXPECT_EQ(picture.inked(), c.inked) << c.what;
        if (c.inked) {
            EXPECT_EQ(picture.at(c.inked->x, c.inked->y), c.ink) << c.what;
        }
        // The line was drawn with Blend, so finding Add here shows that the mode was put back.
        // This must come before pages_.clear(), which releases the textures that shown points to.
        expectPagesReset(shown, platform::BlendMode::Add, c.what);
        pages_.clear();
    }
}

TEST_F(InterfaceText, TheBlendModeIsSetForTheLineAndPageZerosAfter)
{
    const UiFont shown = messageFont(true);
    // Page 1 starts with a mode unlike page 0's, so the last check can tell whether it got its own
    // mode back or page 0's.
    ASSERT_TRUE(shown.pages[1]->setBlendMode(platform::BlendMode::None).ok());
    // Moves "b" to the second page, so the line has to switch textures between its two letters.
    pageOf_['b'] = 1;
    const textTests::Picture picture = draw(
        [&] {
            ASSERT_TRUE(drawText(shown, renderer(), "ab", {1.0f, 0.0f, 0.0f}, platform::BlendMode::Blend,
                                 {100.0f, 100.0f, 1.0f}, 1.0f, true)
                            .ok());
        },
        {0, 0, 255});
    // Blended rather than added onto blue: pure red on both pages.
    EXPECT_EQ(picture.at(92, 95), (Rgb{255, 0, 0}));
    // The line of two letters is 16 wide and starts at 92, so this is the top left pixel of the
    // "b" from page 1. Added onto the blue, it would have been (255, 0, 255).
    EXPECT_EQ(picture.at(100, 95), (Rgb{255, 0, 0}));
    expectPagesReset(shown, platform::BlendMode::Add, "both pages take page 0's mode");
}

// The alpha is held to 0..1, and a value that is not a number counts as 1. Over black, green at
// alpha 0.5 reads back as about 128.
TEST_F(InterfaceText, TextWithAnAlpha)
{
    const struct {
        const char* what;
        float alpha;
        Rgb ink;
    } cases[] = {
        {"1.7 is opaque", 1.7f, {0, 255, 0}},
        {"-0.2 is clear", -0.2f, {0, 0, 0}},
        {"not a number is opaque", std::nanf(""), {0, 255, 0}},
        {"a half", 0.5f, {0, 128, 0}},
    };
    for (const auto& c : cases) {
        const UiFont shown = messageFont();
        const textTests::Picture picture = draw([&] {
            ASSERT_TRUE(
                drawTextAlpha(shown, renderer(), "a", {0.0f, 1.0f, 0.0f}, {100.0f, 100.0f, 1.0f}, c.alpha).ok());
        });
        const Rgb ink = picture.at(96, 95);
        // One step of tolerance leaves room for the rounding of the blend.
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(ink[k], c.ink[k], 1) << c.what;
        expectPagesReset(shown, platform::BlendMode::Add, c.what);
        pages_.clear();
    }
}

// A font without its first page is no error: the call must still report success, so callers need
// no check of their own.
TEST_F(InterfaceText, NoPageZeroDrawsNothing)
{
    UiFont shown = messageFont();
    shown.pages[0] = nullptr;
    const textTests::Picture picture = draw([&] {
        ASSERT_TRUE(drawText(shown, renderer(), "a", {}, platform::BlendMode::Blend, {100.0f, 100.0f, 1.0f}, 1.0f,
                             true)
                        .ok());
    });
    EXPECT_EQ(picture.inked(), std::nullopt);
}

TEST(MenuText, GlyphRectangles)
{
    // The size is one more than the glyph each way, times the scale. The middle across stays at
    // pen + (w + 1) / 2, and the top lies three quarters of the scaled height above the reference.
    // For scale 2: 8 × 2 = 16 wide about 104 gives x = 96, and 100 − 0.75 × 22 = 83.5.
    const struct {
        float pen, reference, w, h, scale;
        platform::FRect rect;
    } cases[] = {
        {100.0f, 100.0f, 7.0f, 10.0f, 1.0f, {100.0f, 91.75f, 8.0f, 11.0f}},
        {100.0f, 100.0f, 7.0f, 10.0f, 2.0f, {96.0f, 83.5f, 16.0f, 22.0f}},
        {50.0f, 20.0f, 3.0f, 3.0f, 0.5f, {51.0f, 18.5f, 2.0f, 2.0f}},
    };
    for (const auto& c : cases) EXPECT_EQ(menuGlyphRect(c.pen, c.reference, c.w, c.h, c.scale), c.rect) << c.scale;
}

TEST_F(InterfaceText, MenuTextDrawsEachGlyphAboutItsPlace)
{
    const struct {
        const char* what;
        std::string_view text;
        float scale;
        platform::Rect inked;
        // The pen returned after the last glyph. The scale does not change its steps: one "a" ends
        // at 101 at scale 1 and at scale 2.
        float pen;
    } cases[] = {
        {"scale 1", "a", 1.0f, {100, 92, 8, 11}, 101.0f},
        {"scale 2 grows about the glyph's place", "a", 2.0f, {96, 84, 16, 22}, 101.0f},
        {"upper case folds to the lower-case cells", "AA", 1.0f, {100, 92, 9, 11}, 102.0f},
    };
    for (const auto& c : cases) {
        // Called for what it puts into cells_ and pages_; the font it returns is not used.
        messageFont();
        TextureFont menu;
        fonts::placeGlyphs(menu.layout, cells_, 0);
        // The menu font owns its page, so the texture is moved out of the fixture rather than
        // pointed to.
        menu.pages[0] = std::move(pages_[0]);
        pages_.clear();
        // The pen moves by width − 6 (1 here): centred so that it starts at 100.
        const float centre = 100.0f + static_cast<float>(c.text.size()) / 2.0f;
        Result<float> pen = 0.0f;
        // With the reference at 100.25, scale 1 has its top at 100.25 − 8.25 = 92. Scale 2 has it
        // at 83.75, which lands on row 84.
        const textTests::Picture picture = draw([&] {
            pen = drawMenuText(menu, renderer(), c.text, {250, 10, 10}, platform::BlendMode::Blend, centre, 100.25f,
                               c.scale);
        });
        ASSERT_TRUE(pen.ok()) << c.what;
        EXPECT_EQ(*pen, c.pen) << c.what;
        EXPECT_EQ(picture.inked(), c.inked) << c.what;
        EXPECT_EQ(picture.at(c.inked.x, c.inked.y), (Rgb{250, 10, 10})) << c.what;
        // Unlike drawText, the menu text does not put the page's blend mode back, so code that
        // shares the page has to set its own.
        EXPECT_EQ(menu.pages[0]->blendMode(), platform::BlendMode::Blend) << c.what << ": left set";
        menu.pages[0].reset();
    }
}

TEST_F(InterfaceText, SheetTextCutsCellsFromTheSecondImage)
{
    // Cells not named here stay without a glyph, which is what the "x" in the second case relies
    // on.
    GlyphMetrics cells{};
    cells['1'] = {0, 0, 4, 6, 4, 0, true};
    cells['2'] = {8, 2, 4, 6, 4, 0, true};  // two below its row's top
    const struct {
        const char* what;
        std::string_view text;
        bool twoImages;
        std::optional<platform::Rect> inked;
    } cases[] = {
        {"cells side by side, one apart", "12", true, {{100, 50, 9, 8}}},
        {"bytes without a cell are skipped", "1x2", true, {{100, 50, 9, 8}}},
        {"nothing for an empty text", "", true, std::nullopt},
        {"nothing for a set of one image", "12", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // The first image is blue and the second green, so cells cut from the wrong image would
        // show up as blue.
        TextureSet& sheet = c.twoImages ? solidSet({{4, 4, 0x001F}, {32, 16, 0x07E0}}) : solidSet({{4, 4, 0x001F}});
        const textTests::Picture picture = draw([&] {
            ASSERT_TRUE(drawSheetText(sheet, renderer(), cells, c.text, 104.5f, 50.0f).ok());
        });
        // Two cells of 4 with one column between them make 9, and centred on 104.5 they start at
        // 100. The second cell hangs two rows lower, so the ink is 6 + 2 = 8 high.
        EXPECT_EQ(picture.inked(), c.inked) << c.what;
        if (!c.inked) continue;
        EXPECT_EQ(picture.at(100, 50), textTests::rgbOf(0x07E0)) << c.what;
        // The first column and last row of the "2", which covers rows 52 to 57.
        EXPECT_EQ(picture.at(105, 57), textTests::rgbOf(0x07E0)) << c.what;
        // Below the "1", which ends at row 55: the cells keep their own heights.
        EXPECT_EQ(picture.at(100, 57), (Rgb{0, 0, 0})) << c.what;
    }
}

} // namespace
} // namespace qm::ui
