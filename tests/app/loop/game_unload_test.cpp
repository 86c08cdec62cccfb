/*
 * Checks that ending a game clears the level, the transition and the HUD's leftovers, and that
 * doing so again does no harm. The state is filled by hand in a fake App, then unloadGame runs
 * twice with the HUD attached and once without it. A hidden renderer is opened first because the
 * HUD's cached picture must be a real texture.
 */
#include "app/loop/game_unload.h"

#include "app/hidden_renderer.h"
#include "app/loop_fakes.h"
#include "ui/state/interface_runtime.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::app {
namespace {

// The game's end takes the level, the transition and the HUD's experience
// window, counters and cached picture; a second unload finds nothing left.
TEST(GameUnload, EndsTheLevelTransitionAndExperienceWindowAndRepeatsHarmlessly)
{
    testing::HiddenRenderer drawing;
    ASSERT_TRUE(drawing.open("game unload").ok());
    {
        // The inner scope destroys the HUD and any texture it holds before the renderer is closed
        // at the end.
        loop_testing::LoopRig rig;
        ui::UiRuntime hud;
        hud.statsPanels[0].shown = true;
        hud.statsPanels[0].heroName = "Hero";
        hud.statsPanels[1].arrowPhase = 3.0f;
        hud.counters = {7, 9};
        const std::vector<uint8_t> pixel(4, 255);
        Result<platform::Texture> picture = platform::Texture::fromRgba(*drawing.renderer, 1, 1, pixel);
        ASSERT_TRUE(picture.ok());
        hud.firstTexture.emplace(std::move(*picture));
        rig.app.ui.hudRuntime = &hud;
        rig.app.play.transition = LevelTransition{12, true, std::nullopt};

        // The second round starts from cleared state and must give the same values. The level is
        // still told to unload each time, so its counter follows the call number.
        for (int call = 1; call <= 2; ++call) {
            unloadGame(rig.app);
            EXPECT_EQ(rig.level.unloads, call);
            EXPECT_FALSE(rig.app.play.inPlay());
            EXPECT_FALSE(rig.app.play.transition.active);
            EXPECT_EQ(rig.app.play.transition.frames, 0u);
            // Both panels return to the same resting values, although only the first was shown and
            // only the second had its arrow moved.
            for (const ui::BattleMenuSlide& window : hud.statsPanels) {
                EXPECT_FALSE(window.shown);
                EXPECT_TRUE(window.heroName.empty());
                EXPECT_EQ(window.x, 700.0f);
                EXPECT_EQ(window.y, 50.0f);
                EXPECT_EQ(window.targetX, 450.0f);
                EXPECT_EQ(window.arrowPhase, -7.0f);
            }
            EXPECT_EQ(hud.counters, (std::array<uint16_t, 2>{0, 0}));
            EXPECT_FALSE(hud.firstTexture.has_value());
        }

        // Without a HUD record the rest still goes.
        rig.app.ui.hudRuntime = nullptr;
        unloadGame(rig.app);
        EXPECT_EQ(rig.level.unloads, 3);
    }
    drawing.close();
}

} // namespace
} // namespace qm::app
