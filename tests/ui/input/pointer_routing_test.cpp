// Pointer routing over synthetic events: presses and releases paired into
// clicks, the panels that keep a click from the world, the drag rule of each
// mode, the wheel's pace, and the world point under a drawn pixel.
#include "input_doubles.h"

#include "ui/screens/play_view.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

using platform::EventType;
using testing::InputBench;
using testing::pointerEvent;
using testing::wheelEvent;

// The ASSERTs return from this helper only, and the calling test runs on after a failed send.
// Tests therefore check what the click did and do not rely on the helper to stop them.
void clickAt(InputBench& bench, float x, float y, uint8_t button = platform::mouse_button::kLeft)
{
    // The pointer is moved there first, with no button down, so that the press and the release
    // share one point and no drag distance builds up.
    ASSERT_TRUE(bench.send(pointerEvent(EventType::MouseMotion, x, y)).ok());
    ASSERT_TRUE(bench.send(pointerEvent(EventType::MouseButtonDown, x, y, button)).ok());
    ASSERT_TRUE(bench.send(pointerEvent(EventType::MouseButtonUp, x, y, button)).ok());
}

TEST(PointerRouting, APressAndItsReleaseMakeOneWorldClick)
{
    InputBench bench;
    // With no zoom or margins set, the world point is the pointer plus the scroll: 200 + 100 = 300
    // and 150 + 50 = 200.
    bench.view.scroll = {100.0f, 50.0f};
    clickAt(bench, 200.0f, 150.0f);
    ASSERT_EQ(bench.play.leftClicks.size(), 1u);
    EXPECT_FLOAT_EQ(bench.play.leftClicks[0].x, 300.0f);
    EXPECT_FLOAT_EQ(bench.play.leftClicks[0].y, 200.0f);
    // A press alone is no click.
    ASSERT_TRUE(bench.send(pointerEvent(EventType::MouseButtonDown, 10.0f, 10.0f)).ok());
    // Still the one click from before, since a click is only counted on the release.
    EXPECT_EQ(bench.play.leftClicks.size(), 1u);
}

TEST(PointerRouting, APressTheQuickListTookWalksNobody)
{
    InputBench bench;
    bench.resources.quickList.open = true;
    clickAt(bench, 120.0f, 300.0f);
    // The list takes the press. The release that follows belongs to it too, and must not be read
    // as a click on the ground behind the list.
    EXPECT_EQ(bench.hud.quickListPresses, 1u);
    EXPECT_TRUE(bench.resources.quickList.open);
    EXPECT_TRUE(bench.play.leftClicks.empty());
}

TEST(PointerRouting, AFourPixelDragIsAClickOnlyInPlayMode)
{
    // The same four events run in both modes, so the drag rule is the only thing that can differ.
    for (const bool playMode : {true, false}) {
        SCOPED_TRACE(playMode ? "play mode" : "developer mode");
        InputBench bench;
        bench.playMode = playMode;
        bench.withMenu = playMode;
        // Far enough from 0 that the view has room to move.
        bench.view.scroll = {500.0f, 500.0f};
        ASSERT_TRUE(bench.send(pointerEvent(EventType::MouseMotion, 300.0f, 200.0f)).ok());
        ASSERT_TRUE(bench.send(pointerEvent(EventType::MouseButtonDown, 300.0f, 200.0f)).ok());
        // Two pixels right and two down with the button held, four in all as the test counts them.
        // Play mode still takes this as a click, while developer mode takes it as a drag.
        ASSERT_TRUE(bench.send(pointerEvent(EventType::MouseMotion, 302.0f, 202.0f)).ok());
        ASSERT_TRUE(bench.send(pointerEvent(EventType::MouseButtonUp, 302.0f, 202.0f)).ok());
        EXPECT_EQ(bench.play.leftClicks.size(), playMode ? 1u : 0u);
        // Only the developer's drag moves the view, against the pointer.
        EXPECT_FLOAT_EQ(bench.view.scroll.x, playMode ? 500.0f : 498.0f);
    }
}

// Time is the bench's own counter, moved by hand, so the pace is tested without waiting. Every
// step is three lines.
TEST(PointerRouting, TheWheelStepsAtMostEvery80MsAndAReversalRestartsTheSum)
{
    InputBench bench;
    bench.console.open = true;
    // Starts above 0 so that a step in either direction can be seen.
    bench.console.scroll = 10;
    ASSERT_TRUE(bench.send(wheelEvent(1.0f)).ok()); // a step: 3 lines back
    EXPECT_EQ(bench.console.scroll, 13u);
    // Only 40 ms after the first step, so even a full notch has to wait.
    bench.host.now += 40;
    ASSERT_TRUE(bench.send(wheelEvent(1.0f)).ok()); // too soon: kept in the sum
    EXPECT_EQ(bench.console.scroll, 13u);
    ASSERT_TRUE(bench.send(wheelEvent(-0.5f)).ok()); // reversed: the sum restarts at -0.5
    bench.host.now += 80;
    ASSERT_TRUE(bench.send(wheelEvent(0.5f)).ok()); // reversed again: 0.5, below one notch
    // The full notch kept earlier is gone, because each change of direction threw the sum away.
    // Otherwise the 80 ms that have passed would have allowed a step here.
    EXPECT_EQ(bench.console.scroll, 13u);
    ASSERT_TRUE(bench.send(wheelEvent(0.5f)).ok());
    // 0.5 + 0.5 makes one notch, and 120 ms have passed since the last step, so 13 becomes 16.
    EXPECT_EQ(bench.console.scroll, 16u);

    // A wheel the system reports flipped comes in turned, and scrolls the other way.
    bench.host.now += 80;
    ASSERT_TRUE(bench.send(wheelEvent(platform::wheelAmount(1.0f, true))).ok());
    // The flipped notch arrives as -1, a change of direction that is a whole notch by itself: 16 -
    // 3 = 13.
    EXPECT_EQ(bench.console.scroll, 13u);
}

TEST(PointerRouting, ARightReleaseInPushModeOnlyClearsIt)
{
    InputBench bench;
    bench.play.battle = true;
    // Set only once. The second, identical click finds it cleared and goes through to the world.
    bench.cursor.pushMode = 1;
    clickAt(bench, 300.0f, 200.0f, platform::mouse_button::kRight);
    EXPECT_EQ(bench.cursor.pushMode, 0);
    EXPECT_TRUE(bench.play.rightClicks.empty());
    clickAt(bench, 300.0f, 200.0f, platform::mouse_button::kRight);
    EXPECT_EQ(bench.play.rightClicks.size(), 1u);
}

TEST(PointerRouting, AReleaseInTheStatsPanelNeverReachesTheWorld)
{
    InputBench bench;
    // The bench is given just the address of this local, so it has to stay alive while the clicks
    // are sent.
    BattleMenuSlide panel;
    panel.shown = true;
    panel.x = 40.0f;
    panel.y = 20.0f;
    bench.resources.statsPanel = &panel;
    clickAt(bench, 100.0f, 100.0f);
    EXPECT_TRUE(bench.play.leftClicks.empty());
    // The same height but further right, past the panel's edge, which shows that the panel blocks
    // its own area and not the whole screen.
    clickAt(bench, 300.0f, 100.0f);
    EXPECT_EQ(bench.play.leftClicks.size(), 1u);
}

TEST(PointerRouting, TheGameOverPromptAnswersWhatTheReleaseHighlights)
{
    // Only the height of the release differs: 200 falls on the retry and 360 on the end. No key
    // has moved the highlight beforehand.
    for (const auto& [y, action] : {std::pair{200.0f, kActionRetryBattle}, std::pair{360.0f, kActionEndGame}}) {
        InputBench bench;
        bench.resources.promptShown = true;
        clickAt(bench, 320.0f, y);
        EXPECT_FALSE(bench.resources.promptShown);
        ASSERT_EQ(bench.menuActions.actions.size(), 1u) << y;
        EXPECT_EQ(bench.menuActions.actions[0].action, action) << y;
        // The release that answers also closes the prompt, and must not then count as a click on
        // the world that is uncovered.
        EXPECT_TRUE(bench.play.leftClicks.empty());
    }
}

TEST(PointerRouting, ReleasesAtTheBottomStripGoToTheHudUnlessItIsHidden)
{
    InputBench bench;
    clickAt(bench, 320.0f, 405.0f);
    EXPECT_TRUE(bench.play.leftClicks.empty());
    bench.resources.hudHidden = true;
    // The very same point as before. With the HUD hidden nothing is left there to take the
    // release, so it becomes a world click.
    clickAt(bench, 320.0f, 405.0f);
    EXPECT_EQ(bench.play.leftClicks.size(), 1u);
}

TEST(PointerRouting, TheBattleReportClosesOnItsBarOrARightReleaseAndLetsTheBattleEnd)
{
    const struct {
        const char* what;
        platform::FPoint point;
        uint8_t button;
        // Serves as the expected value for the closed flag and the request, and turned round for
        // the open flag, so one row states the full outcome.
        bool closes;
    } cases[] = {
        {"the close bar", {313.0f, 410.0f}, platform::mouse_button::kLeft, true},
        {"a right release anywhere", {100.0f, 100.0f}, platform::mouse_button::kRight, true},
        {"a left release above the bar", {313.0f, 300.0f}, platform::mouse_button::kLeft, false},
    };
    for (const auto& c : cases) {
        InputBench bench;
        bench.resources.report.open = true;
        clickAt(bench, c.point.x, c.point.y, c.button);
        EXPECT_EQ(bench.resources.report.open, !c.closes) << c.what;
        EXPECT_EQ(bench.resources.report.closed, c.closes) << c.what;
        // Closing the report also raises this request, which is what lets the battle end. It has
        // to stay down when the report stays open.
        EXPECT_EQ(bench.resources.flags.experienceCloseRequest, c.closes) << c.what;
        // Holds for the row that closes nothing as well: an open report keeps every one of these
        // releases from the world.
        EXPECT_TRUE(bench.play.leftClicks.empty()) << c.what;
        EXPECT_TRUE(bench.play.rightClicks.empty()) << c.what;
    }
}

TEST(PointerRouting, ARightReleaseOnTheKeypadClosesIt)
{
    InputBench bench;
    bench.screens.keypad = true;
    bench.keypad.typedCount = 2;
    clickAt(bench, 300.0f, 200.0f, platform::mouse_button::kRight);
    EXPECT_FALSE(bench.screens.keypad);
    // The right release clears the typed count, just as Escape does on the keypad.
    EXPECT_EQ(bench.keypad.typedCount, 0);
    EXPECT_TRUE(bench.play.rightClicks.empty());
}

TEST(PointerRouting, AReleaseEndsAPlayingVideoAndReachesNothingElse)
{
    InputBench bench;
    bench.host.video = true;
    clickAt(bench, 300.0f, 200.0f);
    // One click is three events, yet the video is ended once.
    EXPECT_EQ(bench.host.videosFinished, 1u);
    EXPECT_TRUE(bench.play.leftClicks.empty());
}

// Where drawPlayView's composite puts a world pixel, in the frame, for a
// zoom target at render scale 1.
platform::FPoint drawnAt(platform::FPoint world, platform::FPoint scroll, float zoom, float marginX, float marginY)
{
    // Works in the drawing direction, with the drawing code's own helpers, so the test compares
    // the pointer's way back with what is really put on the screen.
    const platform::FPoint origin = levelOrigin(scroll, marginX, marginY);
    const platform::FPoint onTarget{world.x - origin.x, world.y - origin.y};
    const platform::FRect source = compositeSource(zoom, 1, marginX, marginY);
    const float logicalWidth = 640.0f + 2.0f * marginX;
    const float logicalHeight = 480.0f + 2.0f * marginY;
    // The source rectangle is stretched over the whole logical area. With margins of 40 and 20
    // that area is 720 by 520.
    const float logicalX = (onTarget.x - source.x) * logicalWidth / source.w;
    const float logicalY = (onTarget.y - source.y) * logicalHeight / source.h;
    // The vertical margin comes off twice because the frame starts at twice that margin from the
    // top, while across it starts at one.
    return {logicalX - marginX, logicalY - 2.0f * marginY};
}

TEST(PointerRouting, AClickOnADrawnWorldPixelMapsBackToThatPoint)
{
    InputBench bench;
    // Two different margins, neither of them 0, so that a swapped or forgotten one would move the
    // result.
    bench.host.frameMargins = {40.0f, 20.0f};
    bench.play.zoom = 2.0f;
    bench.view.scroll = {300.0f, 120.0f};
    for (const platform::FPoint world : {platform::FPoint{500.0f, 400.0f}, platform::FPoint{361.0f, 257.0f}}) {
        // The zoom and margins passed here repeat the values set on the bench and have to change
        // together with them.
        const platform::FPoint frame = drawnAt(world, bench.view.scroll, 2.0f, 40.0f, 20.0f);
        // Events come in logical coordinates: the frame sits at (mx, 2·my).
        clickAt(bench, frame.x + 40.0f, frame.y + 40.0f);
        ASSERT_FALSE(bench.play.leftClicks.empty());
        // The clicks pile up over the loop, so the last one is the one just made. The small
        // tolerance leaves room for rounding in the scaling there and back.
        EXPECT_NEAR(bench.play.leftClicks.back().x, world.x, 1e-3);
        EXPECT_NEAR(bench.play.leftClicks.back().y, world.y, 1e-3);
    }
}

} // namespace
} // namespace qm::ui
