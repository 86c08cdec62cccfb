// What the presentation and the level view read of the App: the screens that
// take the whole frame, the render detail, the play state's background and
// the view options, and the screen each App state shows.
#include "app/output/present_settings.h"

#include "level/play/play_state.h"
#include "app/loop_fakes.h"
#include "core/world/world.h"
#include "core/world_harness.h"
#include "ui/screens/console_overlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qm::app {
namespace {

// Never finishes and has no sound; the tests need only its presence in the App.
class SettingsFilm final : public video::VideoPlayer {
public:
    void advance(double) override {}
    bool finished() const override { return false; }
    const audio::Sound* soundTrack() const override { return nullptr; }
};

// Each row changes one thing in a fresh rig, then asks three functions about the same App: which
// screen takes the whole frame, whether the level view pauses, and which screen is chosen. The
// answers can differ: a picture takes the frame, yet the screen is still PlayView and the view is
// not paused.
TEST(PresentSettings, ScreensThatTakeTheWholeFrame)
{
    struct Case {
        const char* name;
        std::function<void(loop_testing::LoopRig&, ui::MenuState&)> set;
        present::FullFrameScreens screens;
        bool paused;  // the level view stands still under it
        ui::Screen shown;
    };
    const Case cases[] = {
        {"none", [](auto&, auto&) {}, {}, false, ui::Screen::PlayView},
        {"video", [](auto& rig, auto&) { rig.app.video.player = std::make_unique<SettingsFilm>(); }, {.video = true}, false, ui::Screen::Video},
        {"keypad", [](auto& rig, auto&) { rig.app.ui.safeKeypadTextures = rig.level.keypad = true; },
         {.keypad = true}, true, ui::Screen::Keypad},
        {"keypad asked without its record", [](auto& rig, auto&) { rig.level.keypad = true; }, {}, false,
         ui::Screen::PlayView},
        {"keypad record alone", [](auto& rig, auto&) { rig.app.ui.safeKeypadTextures = true; }, {}, false,
         ui::Screen::PlayView},
        {"keypad out of play", [](auto& rig, auto&) {
             // Both keypad conditions hold here, so only being out of play can turn the keypad
             // off.
             rig.app.ui.safeKeypadTextures = rig.level.keypad = true;
             rig.level.playing = false;
         }, {}, false, ui::Screen::Viewer},
        {"menu", [](auto&, auto& menu) { menu.open = true; }, {.menu = true}, true, ui::Screen::Menu},
        {"inventory", [](auto& rig, auto&) {
             // Static because the App keeps only the address, which is read after this lambda has
             // returned.
             static ui::InventoryUi open{.screenOpen = true};
             rig.app.ui.inventory = &open;
         }, {.inventory = true}, true, ui::Screen::Inventory},
        {"inventory record closed", [](auto& rig, auto&) {
             static ui::InventoryUi closed;
             rig.app.ui.inventory = &closed;
         }, {}, false, ui::Screen::PlayView},
        {"picture", [](auto& rig, auto&) { rig.app.ui.fullScreenPicture = true; }, {.picture = true}, false,
         ui::Screen::PlayView},
        {"transition without its frame", [](auto& rig, auto&) { rig.app.play.transition.active = true; }, {}, false,
         ui::Screen::PlayView},
    };
    for (const Case& c : cases) {
        loop_testing::LoopRig rig;
        ui::MenuState menu;
        // Attached in every row, so the rows without an open menu also show that a closed one
        // counts for nothing.
        rig.app.ui.menu = &menu;
        c.set(rig, menu);
        const present::FullFrameScreens screens = presentSettings(rig.app).screens;
        EXPECT_EQ(screens.video, c.screens.video) << c.name;
        EXPECT_EQ(screens.keypad, c.screens.keypad) << c.name;
        EXPECT_EQ(screens.menu, c.screens.menu) << c.name;
        EXPECT_EQ(screens.inventory, c.screens.inventory) << c.name;
        EXPECT_EQ(screens.picture, c.screens.picture) << c.name;
        const view::ViewSettings view = viewSettings(rig.app);
        // The view has a flag for each pausing screen; the table only asks whether any of them is
        // set.
        EXPECT_EQ(view.inventoryOpen || view.menuOpen || view.keypadOpen, c.paused) << c.name;
        EXPECT_EQ(ui::chooseScreen(frameState(rig.app).facts), c.shown) << c.name;
    }
}

TEST(PresentSettings, DetailScalingAndTheBackgroundComeFromTheirParts)
{
    loop_testing::LoopRig rig;
    PresentationPart& presentation = rig.app.presentation;
    presentation.scaling = static_cast<uint8_t>(platform::ScalingMode::Adaptive);
    presentation.hires = false;
    presentation.upscale = 1;
    // The level in use (3) and the fixed level (2) differ on purpose: fixedScale must come from
    // fixedDetail, and the renderScale checked further down from level.
    presentation.detail = {.level = 3, .fixedDetail = 2, .requested = 1, .autoDetail = true};
    level::PlayState state;
    // Two sizes, of which the first is the one expected as the background's size.
    state.background.sizes = {{640, 400}, {8, 8}};
    rig.level.state = &state;

    const present::PresentSettings settings = presentSettings(rig.app);
    EXPECT_EQ(settings.scaling, platform::ScalingMode::Adaptive);
    EXPECT_FALSE(settings.hires);
    EXPECT_TRUE(settings.upscaleOff);
    EXPECT_EQ(settings.fixedScale, 2u);
    EXPECT_EQ(settings.scaleCap, 1u);
    EXPECT_TRUE(settings.autoScale);
    EXPECT_TRUE(settings.inPlay);
    EXPECT_EQ(settings.background, (TextureSize{640, 400}));
    EXPECT_EQ(settings.viewWidth, 640);  // no rules: the frame
    EXPECT_EQ(settings.viewHeight, 480);

    // All the numbers differ, so a swapped axis or a scroll taken for the pointer would fail.
    rig.app.view.scroll = {12.0f, 34.0f};
    rig.app.view.pointer = {56.0f, 78.0f};
    rig.app.view.zoom = 1.5f;
    const ui::FrameState frame = frameState(rig.app);
    EXPECT_EQ(frame.play, &state);
    EXPECT_EQ(frame.playView.renderScale, 3u);
    EXPECT_EQ(frame.playView.settings.zoom, 1.5f);
    EXPECT_EQ(frame.playView.scroll, (platform::FPoint{12.0f, 34.0f}));
    EXPECT_EQ(frame.playView.pointer, (platform::FPoint{56.0f, 78.0f}));

    // The level still returns its state, but out of play neither the background nor the play
    // pointer may come from it. The render scale does not depend on play and stays 3.
    rig.level.playing = false;
    EXPECT_EQ(presentSettings(rig.app).background, (TextureSize{}));
    EXPECT_EQ(frameState(rig.app).play, nullptr);
    EXPECT_EQ(viewSettings(rig.app).renderScale, 3u);
}

TEST(PresentSettings, TheStatusLinesNameTheLevelAndTheViewersEntry)
{
    loop_testing::LoopRig rig;
    testing::WorldHarness harness;
    harness.world.levelName = "L01";
    harness.world.tickCounter = 42;
    harness.world.selectedHero.assign("Anna");
    level::PlayState state;
    state.world = &harness.world;
    rig.level.state = &state;
    EXPECT_FALSE(frameState(rig.app).status) << "only with the hud debug layer";

    // The status is filled only when this layer is on; the same App gave none just before.
    rig.app.view.hudLayer = 1;
    const std::vector<std::string> entries{"common.dat", "L01.dat", "L03.dat"};
    rig.app.viewer.entryNames = entries;
    // The index counts from 0 and the text from 1, so entry 1 of three reads [2/3].
    rig.app.viewer.currentEntry = 1;
    const ui::FrameState frame = frameState(rig.app);
    ASSERT_TRUE(frame.status);
    const ui::OverlayLayout layout = ui::layoutStatus(*frame.status);
    ASSERT_EQ(layout.texts.size(), 2u);
    EXPECT_EQ(layout.texts[0].text, "level L01: tick 42  scroll 0,0  model scale 100%  hero Anna");
    EXPECT_EQ(layout.texts[1].text, "[2/3] L01.dat");

    rig.app.viewer.entryNames = {};
    // currentEntry is still 1 but the list is now empty. The line falls back to position 1 of 0
    // with an empty name, so a stale index must not be used to look up a name.
    EXPECT_EQ(ui::layoutStatus(*frameState(rig.app).status).texts[1].text, "[1/0] ");
}

TEST(PresentSettings, RenderSettingsBecomeTheViewOptionsInOrder)
{
    // The values are given by position: model scale, reuse frames, no depth, shadow debug. The
    // flags come out as the numbers 0 and 1.
    const view::ViewOptions options = viewOptionsOf(RenderSettings{2.5f, false, true, true});
    EXPECT_EQ(options.modelScale, 2.5f);
    EXPECT_EQ(options.reuseFrames, 0);
    EXPECT_EQ(options.noDepth, 1);
    EXPECT_EQ(options.shadowDebug, 1);
    // None of the four settings feeds layerSwitch, so it stays 0.
    EXPECT_EQ(options.layerSwitch, 0);
    // The defaults reuse frames and keep depth on, the reverse of the values above, so options
    // that ignored their input would fail one of the two halves.
    const view::ViewOptions defaults = viewOptionsOf(RenderSettings{});
    EXPECT_EQ(defaults.modelScale, 1.0f);
    EXPECT_EQ(defaults.reuseFrames, 1);
    EXPECT_EQ(defaults.noDepth, 0);
}

} // namespace
} // namespace qm::app
