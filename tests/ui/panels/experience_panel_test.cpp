// The stats panel standing in for the experience panel: a gain opens it
// sliding in with its points, the HUD record follows it, and a close request
// slides it out with the points unspent.
#include "ui/panels/experience_panel.h"

#include "core/world_harness.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

TEST(ExperiencePanel, AGainOpensTheStatsPanelWithItsPoints)
{
    testing::WorldHarness harness;
    const struct {
        int32_t amount;
        bool distributing;
    } cases[] = {{5, true}, {0, false}};
    for (const auto& c : cases) {
        UiRuntime runtime;
        UiRuntime* slot = &runtime;
        StatsExperiencePanel panel(slot, SlidePlaces{});
        panel.open(harness.world, "Ann", c.amount, 250.0f, 40.0f);
        const BattleMenuSlide& stats = runtime.statsPanels[kPlayViewStats];
        EXPECT_EQ(stats.heroName, "Ann");
        EXPECT_TRUE(stats.shown && stats.slidIn && stats.animated);
        EXPECT_EQ(stats.x, 700.0f);
        EXPECT_EQ(stats.y, 50.0f);
        EXPECT_EQ(stats.targetX, 250.0f);
        EXPECT_EQ(stats.distributing, c.distributing);
        EXPECT_EQ(stats.modal, c.distributing);
        EXPECT_EQ(showsExperienceAmount(runtime), c.distributing);
        EXPECT_FALSE(runtime.statsPanels[kInventoryStats].shown) << "the inventory's own panel stays";
    }
    // Without a loaded interface nothing opens, and nothing breaks.
    UiRuntime* none = nullptr;
    StatsExperiencePanel closed(none, SlidePlaces{});
    closed.open(harness.world, "Ann", 5, 250.0f, 40.0f);
}

TEST(ExperiencePanel, TheHudRecordFollowsThePanelAndItsCloseRequest)
{
    testing::WorldHarness harness;
    UiRuntime runtime;
    UiRuntime* slot = &runtime;
    StatsExperiencePanel panel(slot, SlidePlaces{});
    panel.open(harness.world, "Ann", 5, 250.0f, 40.0f);
    HudFlags hud;
    followStatsPanel(runtime, hud);
    EXPECT_TRUE(hud.modalPanelOpen);
    EXPECT_TRUE(hud.experienceShown);

    hud.experienceCloseRequest = true;
    followStatsPanel(runtime, hud);
    const BattleMenuSlide& stats = runtime.statsPanels[kPlayViewStats];
    EXPECT_FALSE(hud.experienceCloseRequest);
    EXPECT_FALSE(stats.distributing);
    EXPECT_EQ(stats.points, 0);
    EXPECT_FALSE(stats.slidIn);
    EXPECT_FALSE(hud.experienceShown);
    // Animated, it stays modal until it has slid away.
    EXPECT_TRUE(hud.modalPanelOpen);
    stepStatsSlide(runtime.statsPanels[kPlayViewStats], 600, 700.0f);
    followStatsPanel(runtime, hud);
    EXPECT_FALSE(hud.modalPanelOpen);
}

} // namespace
} // namespace qm::ui
