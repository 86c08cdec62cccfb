// The credits' scroll: where each line stands by the clock, when the page
// closes, how a line is centred and coloured in the canvas.
#include "ui/screens/credits_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui {
namespace {

TEST(CreditsScroll, TheFirstLineReachesTheBottomAfterASecondAndMovesAPixelATick)
{
    EXPECT_EQ(creditsLineY(0, creditsScroll(0)), 510);
    EXPECT_EQ(creditsLineY(0, creditsScroll(1000)), 480); // 30 ticks
    EXPECT_EQ(creditsLineY(0, creditsScroll(1034)), 479);
    EXPECT_EQ(creditsLineY(2, creditsScroll(1000)), 548);
    // One tick in 35 the text stands still: 34 pixels of pitch in 35 ticks.
    const auto atTick = [](uint64_t tick) { return creditsLineY(0, creditsScroll(tick * 1000 / 30 + 1)); };
    EXPECT_EQ(atTick(34) - atTick(35), 0);
    EXPECT_EQ(atTick(35) - atTick(36), 1);
}

TEST(CreditsScroll, AClockBehindTheStartCountsFromNothing)
{
    EXPECT_EQ(creditsScrollMs(5000, 0, 4000), 0u);
    EXPECT_EQ(creditsScrollMs(5000, 700, 6000), 1700u);
}

struct CreditsCanvas {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(640 * 480 * 4, 7);
    PixelView view() { return {pixels, 640, 480}; }
    std::array<uint8_t, 4> at(int x, int y) const
    {
        const size_t i = (size_t(y) * 640 + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

// Font 0: 'a' 3 × 2 of value 1 on background 0; 'b' one pixel wide.
struct CreditsFonts {
    std::array<uint8_t, 6> ink{1, 1, 1, 1, 1, 1};
    std::array<uint8_t, 2> thin{1, 1};
    std::array<BitmapFont, 10> fonts{};
    CreditsFonts()
    {
        for (BitmapFont& font : fonts) {
            font.glyphs['a'] = {ink, 6, 3, 2, true};
            font.glyphs['b'] = {thin, 2, 1, 2, true};
        }
    }
};

TEST(CreditsScroll, LinesAreCentredInTheirColourAndTheListCloses)
{
    CreditsFonts fonts;
    CreditsCanvas canvas;
    const std::vector<classic::CreditsLine> lines = {
        {"aa", true, 0}, {"bbb", false, 12}, {"a", false, 3}};
    const CreditsColours colours;
    // At 60 ticks line 0 stands at 476 - 25.
    const CreditsScroll scroll = creditsScroll(2000);
    ASSERT_EQ(creditsLineY(0, scroll), 451);
    EXPECT_FALSE(paintCreditsLines(canvas.view(), lines, fonts.fonts, colours, scroll));
    // "aa": width 4, from x 318; the title colour.
    EXPECT_EQ(canvas.at(318, 451), (std::array<uint8_t, 4>{104, 168, 136, 255}));
    EXPECT_EQ(canvas.at(322, 452), (std::array<uint8_t, 4>{104, 168, 136, 255}));
    EXPECT_EQ(canvas.at(317, 451), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(canvas.at(323, 452), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    // Ten lines close the page when the window's first line passes 13: t 1,015.
    const std::vector<classic::CreditsLine> ten(10, classic::CreditsLine{"a", false, 0});
    EXPECT_FALSE(paintCreditsLines(canvas.view(), ten, fonts.fonts, colours, creditsScroll(1014 * 1000 / 30)));
    EXPECT_TRUE(paintCreditsLines(canvas.view(), ten, fonts.fonts, colours, creditsScroll(1015 * 1000 / 30 + 1)));
}

TEST(CreditsScroll, AThinLineStandsAtTheCentre)
{
    CreditsFonts fonts;
    CreditsCanvas canvas;
    const std::vector<classic::CreditsLine> lines = {{"bbb", false, 12}};
    paintCreditsLines(canvas.view(), lines, fonts.fonts, {}, creditsScroll(2000));
    EXPECT_EQ(canvas.at(320, 451), (std::array<uint8_t, 4>{112, 136, 88, 255}));
    EXPECT_EQ(canvas.at(321, 451), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(canvas.at(319, 451), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

} // namespace
} // namespace qm::ui
