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
        loop_testing::LoopRig rig;
        ui::UiRuntime hud;
        hud.experience[0].open = true;
        hud.experience[0].name = "Hero";
        hud.experience[1].slide = 3.0f;
        hud.counters = {7, 9};
        const std::vector<uint8_t> pixel(4, 255);
        Result<platform::Texture> picture = platform::Texture::fromRgba(*drawing.renderer, 1, 1, pixel);
        ASSERT_TRUE(picture.ok());
        hud.firstTexture.emplace(std::move(*picture));
        rig.app.ui.hudRuntime = &hud;
        rig.app.play.transition = LevelTransition{12, true};

        for (int call = 1; call <= 2; ++call) {
            unloadGame(rig.app);
            EXPECT_EQ(rig.level.unloads, call);
            EXPECT_FALSE(rig.app.play.inPlay());
            EXPECT_FALSE(rig.app.play.transition.active);
            EXPECT_EQ(rig.app.play.transition.frames, 0u);
            for (const ui::ExperienceWindow& window : hud.experience) {
                EXPECT_FALSE(window.open);
                EXPECT_TRUE(window.name.empty());
                EXPECT_EQ(window.place, (std::array<float, 3>{700.0f, 50.0f, 450.0f}));
                EXPECT_EQ(window.slide, -7.0f);
                EXPECT_EQ(window.mode, 65536u);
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
