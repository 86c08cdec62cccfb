// The stats panel drawn with solid pictures: the window at the slide's
// place, each bar's background and its fill (none for a maximum of 0, at
// most 154 pixels), and the level-up arrows hidden until their phase
// reaches 0.
#include "ui/panels/stats_panel.h"

#include "ui/text/text_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui {
namespace {

using textTests::Picture;
using textTests::rgbOf;

// Each picture of the set gets a colour of its own, so one pixel read back tells which picture
// lies on top at that place.
constexpr uint16_t kWindowColour = 0x8410;
constexpr uint16_t kFillColour = 0xF800;
constexpr uint16_t kTrackColour = 0x001F;
constexpr uint16_t kMinusColour = 0x07E0;
constexpr uint16_t kPlusColour = 0xFFE0;

class StatsPanelDraw : public textTests::TextCanvas {
protected:
    TextureSet& panelSet()
    {
        // The frames not replaced below (9 and 16 to 18) stay 2 by 2 in a colour no check expects,
        // so a bar or arrow drawn from one of them fails.
        std::vector<fixtures::SolidFrame> frames(19, fixtures::SolidFrame{2, 2, 0x0001});
        frames[0] = {185, 336, kWindowColour};
        // The fill is 200 wide, wider than the 154 of its background, so a fill drawn without a
        // cut would show past the bar's end.
        frames[1] = {200, 4, kFillColour};
        frames[2] = {154, 4, kTrackColour};
        for (size_t phase = 3; phase <= 8; ++phase) frames[phase] = {10, 10, kMinusColour};
        for (size_t phase = 10; phase <= 15; ++phase) frames[phase] = {10, 10, kPlusColour};
        Result<TextureSet> set = TextureSet::load(renderer(), "stats.spr", fixtures::solidSpriteFile(frames), false);
        EXPECT_TRUE(set.ok());
        sets_.push_back(std::move(set).value());
        return sets_.back();
    }

    Picture drawPanel(const StatsPanelView& view, const BattleMenuSlide& slide)
    {
        // The layer, the slot and the look only serve one draw, and these locals outlive it; the
        // Picture handed back is what the checks read.
        std::vector<uint8_t> pixels(size_t{640} * 480 * 4);
        TextureSlot slot;
        TextLayer layer{pixels, 640, 480, slot};
        TextureSet& panel = panelSet();
        const StatsPanelLook look{.panel = panel, .layer = &layer, .labelFont = &font.font};
        Picture shown = draw([&] { EXPECT_TRUE(drawStatsPanelPicture(renderer(), look, view, slide).ok()); });
        slot.reset();
        return shown;
    }

    textTests::SolidFont font = textTests::SolidFont::make({{'L', {4, 6}}, {'1', {3, 6}}});
};

// With 154 pixels for a full bar, 50 of 10 is held to 154 and 5 of 10 gives 77, that is offsets 0
// to 76. A maximum of 0 must not reach the division.
TEST_F(StatsPanelDraw, BarsFillByValueOverMaximum)
{
    StatsPanelView view;
    view.rows[0] = {"L", 5.0f, 0.0f};    // no maximum: background only
    view.rows[1] = {"L", 50.0f, 10.0f};  // over: 154 at most
    view.rows[2] = {"L", 5.0f, 10.0f};
    BattleMenuSlide slide;
    slide.init("Traveller", false, 0, 440.0f, 50.0f, {700.0f, 50.0f});
    const Picture shown = drawPanel(view, slide);
    // Rows lie 33.5 apart and the cast drops the half pixel: row 0 is at 164, row 1 at 197 (from
    // 197.5) and row 2 at 231.
    const auto barY = [](size_t row) { return static_cast<int>(50.0f + 114.0f + 33.5f * static_cast<float>(row)); };
    EXPECT_EQ(shown.at(440, 50), rgbOf(kWindowColour));
    EXPECT_EQ(shown.at(456, barY(0)), rgbOf(kTrackColour));
    EXPECT_EQ(shown.at(456, barY(1)), rgbOf(kFillColour));
    EXPECT_EQ(shown.at(456 + 153, barY(1)), rgbOf(kFillColour));
    // Offset 153 is the last pixel of a full bar. At 154 the background has ended as well, so the
    // window shows again.
    EXPECT_EQ(shown.at(456 + 154, barY(1)), rgbOf(kWindowColour));
    EXPECT_EQ(shown.at(456 + 76, barY(2)), rgbOf(kFillColour));
    EXPECT_EQ(shown.at(456 + 77, barY(2)), rgbOf(kTrackColour));
}

TEST_F(StatsPanelDraw, TheArrowsWaitForTheirPhase)
{
    StatsPanelView view;
    for (StatsRow& row : view.rows) row = {"L", 1.0f, 1.0f};
    for (const auto& [phase, shown] : {std::pair{-0.2f, false}, std::pair{0.2f, true}, std::pair{5.0f, true}}) {
        BattleMenuSlide slide;
        slide.init("Traveller", false, 5, 440.0f, 50.0f, {700.0f, 50.0f});
        // Set after init, so the phase drawn is the one listed and no time has to pass.
        slide.arrowPhase = phase;
        const Picture picture = drawPanel(view, slide);
        const int rowOne = static_cast<int>(50.0f + 98.0f + 33.5f);
        // One comparison covers both outcomes: the colour must be there exactly when the arrow is
        // shown. All six frames of an arrow share a colour, so this tells whether it is drawn and
        // not which frame.
        EXPECT_EQ(picture.at(440 - 23, rowOne) == rgbOf(kMinusColour), shown) << phase;
        EXPECT_EQ(picture.at(440 + 183, rowOne) == rgbOf(kPlusColour), shown) << phase;
        // Row 2 takes no points: never an arrow.
        EXPECT_NE(picture.at(440 - 23, static_cast<int>(50.0f + 98.0f + 67.0f)), rgbOf(kMinusColour)) << phase;
    }
}

} // namespace
} // namespace qm::ui
