// The console window's layout: the visible lines, the scroll written back,
// the scroll bar and its thumb, the help column in blue, and the debug
// status line's text.
#include "ui/screens/console_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::ui {
namespace {

// Feeds numbered strings to layoutConsole through a ConsoleView and checks the boxes and texts
// that come back. Texts are looked up by their exact position with textAt, so each expected row,
// column and cursor is a pixel coordinate. The scroll goes in and out through one pointer, which
// lets a test read the clamped value after the layout. The last test formats a DebugStatus the
// same way, without any lines.
struct Lines {
    std::vector<std::string> lines;
    explicit Lines(size_t count)
    {
        for (size_t i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
    }
    // The view borrows: its line callback reads this object's strings and its scroll points at the
    // caller's variable, so both must outlive it.
    ConsoleView view(uint32_t& scroll) const
    {
        ConsoleView view;
        view.open = true;
        view.lineCount = lines.size();
        view.line = [this](size_t index) { return std::string_view(lines[index]); };
        view.scroll = &scroll;
        view.input = "map";
        return view;
    }
};

// Coordinates are compared exactly, and null means that no text starts there. The pointer leads
// into the layout and is valid only as long as that lives.
const OverlayText* textAt(const OverlayLayout& layout, float x, float y)
{
    for (const OverlayText& text : layout.texts)
        if (text.x == x && text.y == y) return &text;
    return nullptr;
}

TEST(ConsoleOverlay, AHundredLinesAtTheBottomShowTheLastForty)
{
    const Lines lines(100);
    uint32_t scroll = 0;
    const OverlayLayout layout = layoutConsole(lines.view(scroll));
    ASSERT_EQ(layout.boxes.size(), 3u);
    // The thumb covers 40 of 100 lines of a 408 high track: 408 * 40 / 100 = 163.2. At the bottom
    // it starts at 4 + 408 - 163.2 = 248.8.
    EXPECT_FLOAT_EQ(layout.boxes[2].rect.h, 163.2f);
    EXPECT_FLOAT_EQ(layout.boxes[2].rect.y, 248.8f);
    EXPECT_EQ(textAt(layout, 4.0f, 4.0f)->text, "line 60");
    // Rows are 10 apart, so the fortieth stands at 4 + 39 * 10 = 394.
    EXPECT_EQ(textAt(layout, 4.0f, 394.0f)->text, "line 99");
    EXPECT_EQ(textAt(layout, 4.0f, 404.0f)->text.substr(0, 5), "] map");
    EXPECT_EQ(textAt(layout, 410.0f, 404.0f), nullptr);
}

TEST(ConsoleOverlay, AScrollPastTheTopIsStoredClamped)
{
    const Lines lines(100);
    uint32_t scroll = 1000;
    const OverlayLayout layout = layoutConsole(lines.view(scroll));
    // The largest scroll is 100 - 40 = 60.
    EXPECT_EQ(scroll, 60u);
    EXPECT_EQ(textAt(layout, 4.0f, 4.0f)->text, "line 0");
    EXPECT_EQ(textAt(layout, 4.0f, 394.0f)->text, "line 39");
    EXPECT_EQ(textAt(layout, 410.0f, 404.0f)->text, "-- 60 more below (End) --");
    EXPECT_FLOAT_EQ(layout.boxes[2].rect.y, 4.0f);
}

TEST(ConsoleOverlay, FortyLinesHaveNoScrollBar)
{
    const Lines lines(40);
    uint32_t scroll = 3;
    const OverlayLayout layout = layoutConsole(lines.view(scroll));
    EXPECT_EQ(layout.boxes.size(), 1u);
    EXPECT_EQ(scroll, 0u);
}

TEST(ConsoleOverlay, HelpLinesShowTheirDescriptionInBlue)
{
    Lines lines(0);
    // "help" and 26 spaces make 30 characters, so the description starts at 4 + 30 * 8 = 244. The
    // double space in the third line is no column break.
    lines.lines = {"help" + std::string(26, ' ') + "this list", std::string(30, ' ') + "hit levels up)", "plain  text"};
    uint32_t scroll = 0;
    const OverlayLayout layout = layoutConsole(lines.view(scroll));
    const OverlayText* description = textAt(layout, 244.0f, 4.0f);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text, "this list");
    EXPECT_EQ(description->colour.b, 235);
    EXPECT_EQ(textAt(layout, 244.0f, 14.0f)->text, "hit levels up)");
    EXPECT_EQ(textAt(layout, 244.0f, 24.0f), nullptr);
    EXPECT_EQ(textAt(layout, 4.0f, 24.0f)->text, "plain  text");
}

TEST(ConsoleOverlay, TheCursorBlinksEvery400Milliseconds)
{
    const Lines lines(1);
    uint32_t scroll = 0;
    ConsoleView view = lines.view(scroll);
    // 399 / 400 is 0, an even phase with the cursor; 400 / 400 is 1, a blank of the same width.
    view.nowMs = 399;
    EXPECT_EQ(textAt(layoutConsole(view), 4.0f, 404.0f)->text, "] map_");
    view.nowMs = 400;
    EXPECT_EQ(textAt(layoutConsole(view), 4.0f, 404.0f)->text, "] map ");
}

TEST(DebugStatusLines, TellTheLevelClockScrollScaleAndHero)
{
    // The scroll is cut towards zero, so -3.7 reads -3 and not -4. The entry index counts from 0
    // and is shown as 3.
    DebugStatus status{.level = "L01", .tick = 42, .paused = true, .speed = 8, .scroll = {12.9f, -3.7f},
                       .modelScale = 1.5f, .hero = "traveller", .entryIndex = 2, .entryCount = 5,
                       .entryName = "L01.lev"};
    EXPECT_EQ(statusLine(status), "level L01: tick 42 (paused) >>  scroll 12,-3  model scale 150%  hero traveller");
    const OverlayLayout layout = layoutStatus(status);
    EXPECT_EQ(textAt(layout, 4.0f, 12.0f)->text, "[3/5] L01.lev");
    status.paused = false;
    status.speed = 1;
    EXPECT_EQ(statusLine(status), "level L01: tick 42  scroll 12,-3  model scale 150%  hero traveller");
}

} // namespace
} // namespace qm::ui
