// Both screens without a window: frames laid out with a fixed measure, the
// pointer and button set by hand, the controls' answers read from the state
// and the layout's commands.
#include "launcher/launcher.h"
#include "launcher/render_walk.h"

#include "launcher/layout/fixed_measure.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::launcher {
namespace {

using layout::makeId;

// Holds a launcher, its layout and a fixed text measure, with no window behind them. A test edits
// the state, and frame() or click() turns it into a new layout. The answers are then read from the
// launcher's fields or looked up among the commands of the last layout, so a change made by hand
// shows there only after another frame. A press lasts for one frame.
class LauncherScreens : public ::testing::Test {
protected:
    LauncherScreens()
    {
        launcher.io = &systemIo();
        // The launcher keeps a pointer to the fixture's layout, so both have to live equally long.
        // As members of one fixture they do.
        launcher.layout = &ui;
    }

    void frame()
    {
        launcher::frame(launcher, {900.0f, 620.0f}, 0.0f);
        // Without this the next frame would take the same press as a second click.
        launcher.pressed = false;
    }

    // Lays out, then presses on the element as the last layout placed it.
    void click(layout::ElementId id)
    {
        // This first frame brings the boxes up to date with any state the test has just edited.
        // The second one, below, takes the press.
        frame();
        const std::optional<layout::Box> box = ui.elementBox(id);
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run.
        ASSERT_TRUE(box.has_value()) << id.name;
        launcher.pointer = {box->x + box->width / 2.0f, box->y + box->height / 2.0f};
        launcher.pressed = true;
        frame();
        // Off the screen, so that the frames that follow show no element under the pointer.
        launcher.pointer = {-1.0f, -1.0f};
    }

    // Finds the first text command equal to the whole text. A line wrapped out of a longer text
    // has to be searched for by a part. The pointer leads into the last layout's commands, so use
    // it before the next frame.
    const layout::RenderCommand* commandOf(std::string_view text) const
    {
        for (const layout::RenderCommand& command : ui.commands())
            if (command.kind == layout::CommandKind::Text && command.text == text) return &command;
        return nullptr;
    }

    // Null when the element drew no rectangle of its own in the last layout.
    const layout::RenderCommand* backgroundOf(layout::ElementId id) const
    {
        for (const layout::RenderCommand& command : ui.commands())
            if (command.kind == layout::CommandKind::Rectangle && command.id == id.id) return &command;
        return nullptr;
    }

    layout::testing::FixedMeasure measure;
    layout::Layout ui{measure};
    Launcher launcher;
};

TEST_F(LauncherScreens, AFrameRateOutsideTheListIsDescribedAndEveryOptionClicks)
{
    launcher.settingsOpen = true;
    launcher.tab = 2;
    // 45 is none of the offered rates, so no option may look selected and the note has to name the
    // value.
    launcher.settings.fpsLimit = 45;
    frame();
    // Wrapped over lines as it is drawn; whole in its buffer.
    EXPECT_EQ(launcher.fpsNote.view(), "Frames per second in the active window; now 45, set in quillmoor.cfg. The "
                                       "world always runs at 30 ticks per second.");
    bool shown = false;
    // Wrapping splits the note over several commands, so this looks for a piece short enough to
    // stay on one line.
    for (const layout::RenderCommand& command : ui.commands())
        shown = shown || (command.kind == layout::CommandKind::Text && command.text.find("now 45,") != std::string::npos);
    EXPECT_TRUE(shown);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NE(backgroundOf(makeId("fps", i))->colour, palette::kAccent);
    click(makeId("fps", 1));
    EXPECT_EQ(launcher.settings.fpsLimit, 60u);
    // The colour depends on the setting that the click has just changed, so the screen is laid out
    // once more.
    frame();
    EXPECT_EQ(backgroundOf(makeId("fps", 1))->colour, palette::kAccent);
    // The selected option is bold, at size 13.
    EXPECT_EQ(commandOf("60")->fontId, 1);
    EXPECT_EQ(commandOf("60")->fontSize, 13);
    EXPECT_EQ(commandOf("30")->fontId, 0);
}

TEST_F(LauncherScreens, ClicksThatChangeNothing)
{
    struct Case {
        const char* name;
        bool hires;
        layout::ElementId option;
    };
    const Case cases[] = {
        {"the selected option", true, makeId("upscale", 0)},
        {"a disabled row", false, makeId("upscale", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.settingsOpen = true;
        launcher.tab = 1;
        // Each case starts from the defaults, so an edit in one cannot carry over into the next.
        launcher.settings = Settings{};
        launcher.settings.hires = c.hires;
        click(c.option);
        // Compared as a whole with the defaults plus this case's hires, so a change to any other
        // setting fails too.
        EXPECT_EQ(launcher.settings, [&] {
            Settings expected;
            expected.hires = c.hires;
            return expected;
        }());
        if (!c.hires) {
            EXPECT_EQ(commandOf("Original pixels")->colour, palette::kTextDisabled);
        }
    }
}

// The clicks build on one another: each starts from the screen and settings that the previous one
// left.
TEST_F(LauncherScreens, ControlsEditTheSettingsCopy)
{
    launcher.settingsOpen = true;
    launcher.tab = 1;
    click(makeId("hires"));
    EXPECT_FALSE(launcher.settings.hires);
    click(makeId("mode", 4));
    EXPECT_EQ(launcher.settings.scaling, ScalingMode::Adaptive);
    click(makeId("tab", 2));
    // The element's index counts from 0 and the tab's number from 1, so index 2 opens tab 3.
    EXPECT_EQ(launcher.tab, 3);
    click(makeId("log", 2));
    EXPECT_EQ(launcher.settings.log, LogLevel::Info);
    click(makeId("console"));
    EXPECT_TRUE(launcher.settings.console);
    click(makeId("done"));
    EXPECT_FALSE(launcher.settingsOpen);
    click(makeId("open_settings"));
    EXPECT_TRUE(launcher.settingsOpen);
    // Opening the settings again starts at tab 1, not at tab 3 where they were closed.
    EXPECT_EQ(launcher.tab, 1);
    click(makeId("back"));
    EXPECT_FALSE(launcher.settingsOpen);
    click(makeId("about"));
    EXPECT_EQ(launcher.toastText, aboutText());
    // The test does not advance the launcher's clock, so the end of the toast can be compared
    // exactly.
    EXPECT_EQ(launcher.toastUntil, launcher.now + kToastMs);
}

TEST_F(LauncherScreens, AnIncompatiblePackageDisablesPlay)
{
    launcher.folder.status = FolderStatus::Found;
    launcher.folder.packages = {{"future.qmp", "/g/mods/future.qmp", "Future", false},
                                {"tales.qmp", "/g/mods/tales.qmp", "Tales", true}};
    struct Case {
        const char* name;
        std::string_view package;
        layout::Colour play;
        std::string_view title;
        layout::Colour futureLabel;
    };
    // The name is matched without regard to case, so FUTURE.qmp finds the incompatible future.qmp
    // and Play is greyed out. A name that is not in the list does not hold Play back. The label of
    // the incompatible package stays grey whichever one is chosen.
    const Case cases[] = {
        {"incompatible", "FUTURE.qmp", {44, 42, 36, 255}, "Package needs a newer Quillmoor", palette::kTextDisabled},
        {"compatible", "tales.qmp", palette::kAccent, "Game folder found", palette::kTextDisabled},
        {"vanished", "gone.qmp", palette::kAccent, "Game folder found", palette::kTextDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::setPath(launcher.settings.package, c.package);
        frame();
        EXPECT_EQ(backgroundOf(makeId("play"))->colour, c.play);
        EXPECT_NE(commandOf(c.title), nullptr);
        EXPECT_EQ(commandOf("Future")->colour, c.futureLabel);
        // The clicked disabled package is not chosen.
        click(makeId("game", 1));
        EXPECT_EQ(launcher.settings.package.view(), c.package);
    }
    // Entry 0 stands for no package, so the packages start at 1: index 2 is tales.qmp and index 0
    // clears the name.
    click(makeId("game", 2));
    EXPECT_EQ(launcher.settings.package.view(), "tales.qmp");
    click(makeId("game", 0));
    EXPECT_EQ(launcher.settings.package.view(), "");
}

TEST_F(LauncherScreens, PlayFollowsTheFolderStatus)
{
    click(makeId("play"));
    EXPECT_FALSE(launcher.done);
    EXPECT_NE(commandOf("Game folder not set"), nullptr);
    EXPECT_NE(commandOf("Choose folder"), nullptr);
    launcher.folder.status = FolderStatus::Found;
    click(makeId("play"));
    EXPECT_TRUE(launcher.done);
    // Leaving through Play sets done without closed.
    EXPECT_FALSE(launcher.closed);
    EXPECT_EQ(commandOf("Choose folder"), nullptr);
}

} // namespace
} // namespace qm::launcher
