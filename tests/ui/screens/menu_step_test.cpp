// The menu's step before its screen: the pointer's hover, the 33 ms clock
// with its stall rule, the slot list's scroll from its edge rows, the
// selection's limits, and the placements that follow the pointer.
#include "ui/screens/menu_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace qm::ui {
namespace {

TextureFontLayout letterFont()
{
    TextureFontLayout font;
    for (int c = 0; c < 256; ++c)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ')
            font.glyphs[static_cast<size_t>(c)] = {0, 0, 20, 20, 0, true};
    return font;
}

struct MenuRig {
    MenuState state;
    TextureFontLayout font = letterFont();
    MenuMotion motion;
    Menu menu{state, &font, nullptr, MenuLinks{}};

    void step(platform::FPoint pointer, uint64_t now) { stepMenu(menu, state, motion, pointer, now, 0.15f); }
};

TEST(MenuStep, ThePointerLightsWithinTheFrameAndTheLensesMirrorIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(menuLightCentre({700.0f, 500.0f}), (platform::FPoint{637.0f, 477.0f}));
    EXPECT_EQ(menuLightCentre({nan, 10.0f}), (platform::FPoint{637.0f, 10.0f}));
    EXPECT_EQ(lensCentre({320.0f, 240.0f}, 0.4f), (platform::FPoint{320.0f, 240.0f}));
    const platform::FPoint lens = lensCentre({0.0f, 0.0f}, 0.4f);
    EXPECT_FLOAT_EQ(lens.x, 448.0f);
    EXPECT_FLOAT_EQ(lens.y, 336.0f);
    EXPECT_EQ(lensCentre({0.0f, 0.0f}, 1.0f), (platform::FPoint{640.0f, 480.0f}));
}

TEST(MenuStep, ParallaxIsTenTwoHundredFiftySixthsFlooredWithinTwenty)
{
    const struct {
        float distance;
        float shift;
    } cases[] = {{0.0f, 0.0f}, {255.0f, 9.0f}, {-1.0f, -1.0f}, {-256.0f, -10.0f}, {1000.0f, 20.0f}, {-1000.0f, -20.0f}};
    for (const auto& row : cases) EXPECT_EQ(parallaxShift(row.distance), row.shift) << row.distance;
}

TEST(MenuStep, AStallRunsNoStepAndATenthOfASecondRunsThree)
{
    MenuRig rig;
    rig.step({0.0f, 0.0f}, 1000);
    EXPECT_EQ(rig.motion.flashPhase, 0.0f); // the clock starts
    rig.step({0.0f, 0.0f}, 1100);
    EXPECT_FLOAT_EQ(rig.motion.flashPhase, 0.45f);
    EXPECT_EQ(rig.motion.lastStepMs, 1099u);
    rig.step({0.0f, 0.0f}, 1300); // 201 ms later: restarted, no step
    EXPECT_FLOAT_EQ(rig.motion.flashPhase, 0.45f);
    EXPECT_EQ(rig.motion.lastStepMs, 1300u);
    rig.step({0.0f, 0.0f}, 1200); // a clock behind the last step restarts too
    EXPECT_EQ(rig.motion.lastStepMs, 1200u);
}

TEST(MenuStep, AMovedPointerSelectsTheItemUnderItOnce)
{
    MenuRig rig;
    // Resting where it starts, over item 1, the pointer selects nothing.
    ASSERT_EQ(rig.menu.itemAt(kStartPointer), std::optional<size_t>{1});
    rig.step(kStartPointer, 1);
    EXPECT_EQ(rig.state.selectedItem[kMainPage], 0);
    EXPECT_EQ(rig.state.queuedSounds, 0);
    const float y = rig.menu.itemY(2) - 10.0f;
    rig.step({320.0f, y}, 1);
    EXPECT_EQ(rig.state.selectedItem[kMainPage], 2);
    EXPECT_NE(rig.state.queuedSounds & menu_sound::kMoved, 0);
    rig.state.queuedSounds = 0;
    rig.state.selectedItem[kMainPage] = 0; // a key moved it: the resting pointer leaves it
    rig.step({320.0f, y}, 2);
    EXPECT_EQ(rig.state.selectedItem[kMainPage], 0);
    EXPECT_EQ(rig.state.queuedSounds, 0);
}

TEST(MenuStep, TheSelectionKeepsWithinThePage)
{
    const struct {
        uint8_t page;
        bool saving;
        uint8_t last;
    } cases[] = {{kMainPage, false, 3}, {kInGamePage, false, 4}, {kInGamePage, true, 5}, {kLoadPage, false, 30},
                 {kCreditsPage, false, 0}, {kGraphicsPage, false, 2}, {kSoundPage, false, 3}};
    for (const auto& row : cases) {
        MenuRig rig;
        rig.state.page = row.page;
        rig.state.savingAllowed = row.saving;
        rig.state.selectedItem[row.page] = 200;
        rig.step({-50.0f, -50.0f}, 5);
        EXPECT_EQ(rig.state.selectedItem[row.page], row.last) << int(row.page) << row.saving;
    }
}

TEST(MenuStep, RestingOnTheLastVisibleSlotScrollsOneRowEveryEightSteps)
{
    MenuRig rig;
    rig.state.page = kLoadPage;
    rig.state.selectedItem[kLoadPage] = 4;
    const platform::FPoint pointer{320.0f, rig.menu.itemY(4) - 10.0f};
    rig.step(pointer, 1000);
    ASSERT_EQ(rig.state.selectedItem[kLoadPage], 4);
    // The timer starts at 0: the first step goes below 0, the second scrolls.
    rig.step(pointer, 1000 + 2 * 33);
    EXPECT_EQ(rig.state.selectedItem[kLoadPage], 5);
    EXPECT_EQ(rig.state.scroll[kLoadPage], 1);
    EXPECT_FLOAT_EQ(rig.motion.hoverTimer, 1.0f);
    // Then 1.0 falls by 0.15 a step: seven steps stay, the eighth scrolls.
    uint64_t now = 1000 + 2 * 33;
    for (int step = 0; step < 7; ++step) rig.step(pointer, now += 33);
    EXPECT_EQ(rig.state.selectedItem[kLoadPage], 5);
    rig.step(pointer, now += 33);
    EXPECT_EQ(rig.state.selectedItem[kLoadPage], 6);
    EXPECT_EQ(rig.state.scroll[kLoadPage], 2);
}

TEST(MenuStep, TheModelsFrameLoopsItsAnimationAndABackwardOneStandsStill)
{
    EXPECT_EQ(menuModelFrame(10, 19, 0), 10u);
    EXPECT_EQ(menuModelFrame(10, 19, 1000), 10u); // 30 frames: three times round
    EXPECT_EQ(menuModelFrame(10, 19, 100), 13u);
    EXPECT_EQ(menuModelFrame(5, 3, 12345), 5u);
}

} // namespace
} // namespace qm::ui
