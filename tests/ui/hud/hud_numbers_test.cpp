// The HUD's numbers: hp texts and bar fills, the quick list's scroll, thumb
// and rows under the pointer, the shutters' slide.
#include "ui/hud/hud_numbers.h"
#include "ui/hud/shutters.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::ui::hud {
namespace {

// The fill is hp × 38 / max hp, cut down to a whole number and kept between 0 and 38: 39 × 38 / 40
// = 37.05 gives 37, and 5 of a max counted as 1 would give 190 but stops at 38.
TEST(HudNumbers, HpTextsAndFills)
{
    const struct {
        int32_t hp, maxHp;
        bool floorAtZero;
        const char* text;
        int32_t fill;  // of 38, at most 38
    } cases[] = {
        {5, 0, false, "5/1", 38},     // max 0 counts 1: the bar is full
        {1, 1, false, "1/1", 38},
        {20, 40, false, "20/40", 19},
        {39, 40, false, "39/40", 37}, // truncated
        {-4, 10, false, "-4/10", 0},  // the bar's number keeps the sign
        {-3, 0, true, "0/1", 0},      // the card's shows no less than 0
        {0, 12, false, "0/12", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hpText(c.hp, c.maxHp, c.floorAtZero), c.text) << c.hp << "/" << c.maxHp;
        // The fill takes no floor flag: a negative hp gives an empty bar whether or not the text
        // keeps its sign.
        EXPECT_EQ(barFill(c.hp, c.maxHp, 38, 38), c.fill) << c.hp << "/" << c.maxHp;
    }
    // Full hp would fill all 60, but the picture is only 25 wide, so the smaller limit wins.
    EXPECT_EQ(barFill(10, 10, 60, 25), 25) << "never wider than the fill picture";
}

// Four rows are visible, so the last scroll is entries − 4, and 0 when there are fewer. The counts
// are unsigned: for 0 entries a plain subtraction would wrap round to a huge scroll, which the {7,
// 0, 0} case guards against.
TEST(HudNumbers, QuickListScrollAndThumb)
{
    const struct {
        uint64_t scroll, entries, clamped;
        float thumb;
    } cases[] = {
        {5, 6, 2, 357.0f},  // 2/2 × 146 + 211
        {1, 6, 1, 284.0f},
        {0, 6, 0, 211.0f},
        {3, 4, 0, 211.0f},
        {7, 0, 0, 211.0f},
        {2, 7, 2, 308.0f},  // trunc(2/3 × 146 + 211)
    };
    for (const auto& c : cases) {
        const uint64_t clamped = clampedScroll(c.scroll, c.entries);
        EXPECT_EQ(clamped, c.clamped) << c.scroll << " of " << c.entries;
        // With entries for four rows or fewer the scroll range is 0 and the thumb's formula would
        // divide by it, so the thumb is asked for only when the list can scroll.
        if (c.entries > kQuickListRows) {
            EXPECT_EQ(quickListThumbY(clamped, c.entries), c.thumb) << c.entries;
        }
    }
}

// The x range 89 to 163 and the outer y edges 194 and 404 belong to the list. The row found is an
// index into the entries, not a place on the screen: y 300 is visible row 2, and with a scroll of
// 3 it is entry 5.
TEST(HudNumbers, QuickListRowUnderThePointer)
{
    const QuickListState open{1, 0};
    const QuickListState scrolled{1, 3};
    const struct {
        QuickListState list;
        float x, y;
        std::optional<uint64_t> row;
    } cases[] = {
        {open, 100.0f, 194.0f, 0},
        {open, 100.0f, 246.0f, 0},  // a shared edge is the upper row's
        {open, 100.0f, 246.5f, 1},
        {open, 100.0f, 299.0f, 1},
        {open, 100.0f, 351.0f, 2},
        {open, 100.0f, 404.0f, 3},
        {open, 100.0f, 404.5f, std::nullopt},
        {open, 100.0f, 193.0f, std::nullopt},
        {open, 89.0f, 200.0f, 0},
        {open, 88.5f, 200.0f, std::nullopt},
        {open, 163.0f, 200.0f, 0},
        {open, 163.5f, 200.0f, std::nullopt},
        {scrolled, 100.0f, 300.0f, 5},
        {QuickListState{0, 0}, 100.0f, 200.0f, std::nullopt},
        {QuickListState{2, 0}, 100.0f, 200.0f, std::nullopt},  // only an open flag of 1 counts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quickListRowAt(c.list, c.x, c.y), c.row) << c.x << ", " << c.y;
    }
}

// The pair holds the open frame first and the closed frame second; swapping them would turn the
// slide's direction round.
rows::PanelPlaceRow shutterRow(uint8_t button, float open, float closed)
{
    rows::PanelPlaceRow row;
    row.button = button;
    row.shutter = rows::Vec2{open, closed};
    return row;
}

// A shutter moves 0.6 frames a tick, and one step counts at most 30 ticks: 100 ticks give 10 + 30
// × 0.6 = 28, not 70. The result is then held between the two frames, with the open one deciding
// if they cross: 20 + 5 × 0.6 = 23 is cut to 12 and raised to 20.
TEST(HudNumbers, ShuttersSlide)
{
    const struct {
        const char* what;
        float open, closed;
        bool enabled;
        uint64_t ticks;
        float after;
    } cases[] = {
        {"a pause of 100 ticks counts 30", 10.0f, 40.0f, false, 100, 28.0f},
        {"one tick", 10.0f, 40.0f, false, 1, 10.6f},
        {"enabled stays open", 10.0f, 40.0f, true, 100, 10.0f},
        {"ends at the closed frame", 10.0f, 15.0f, false, 30, 15.0f},
        {"an open frame past the closed one wins", 20.0f, 12.0f, false, 5, 20.0f},
    };
    for (const auto& c : cases) {
        const std::vector<rows::PanelPlaceRow> rows{shutterRow(3, c.open, c.closed)};
        // A fresh bar, not filled beforehand. The expected values start from the open frame, so
        // the step has to fill the positions itself before it moves them.
        HudBarState bar;
        stepShutters(bar, rows, c.ticks, [&](uint8_t) { return c.enabled; });
        EXPECT_NEAR(bar.shutters[0], c.after, 1e-4f) << c.what;
    }

    std::vector<rows::PanelPlaceRow> rows{shutterRow(3, 10.0f, 40.0f), shutterRow(4, 5.0f, 9.0f)};
    // Positions belong to rows by index, not by button code, so the row put in the middle takes
    // slot 1 and button 4 moves on to slot 2.
    rows.insert(rows.begin() + 1, rows::PanelPlaceRow{});  // a row without a shutter keeps 0
    HudBarState bar;
    // Button 3 is disabled and slides for 20 ticks: 10 + 20 × 0.6 = 22. Button 4 is enabled and
    // stays at its open frame, 5.
    stepShutters(bar, rows, 20, [](uint8_t type) { return type == 4; });
    EXPECT_NEAR(bar.shutters[0], 22.0f, 1e-4f);
    EXPECT_EQ(bar.shutters[1], 0.0f);
    EXPECT_EQ(bar.shutters[2], 5.0f);
    // Enabled again, the shutter goes back at the same speed: 22 − 12 = 10.
    stepShutters(bar, rows, 20, [](uint8_t) { return true; });
    EXPECT_NEAR(bar.shutters[0], 10.0f, 1e-4f) << "back open";
}

} // namespace
} // namespace qm::ui::hud
