/*
 * Checks when the launcher is wanted and what its PLAY leaves behind. The decision test runs a
 * table of options, argument counts and settings through launcher::isWanted, without opening a
 * window. The phase test runs the launcher itself, with a callback pushing mouse and key events
 * until the phase ends, then compares the settings in memory with those read back from the file.
 */
#include "app/startup/launcher_phase.h"

#include "app/config/settings_text.h"
#include "fixtures/sample_game.h"
#include "launcher/launcher.h"
#include "loaders/store/io.h"
#include "platform/sdl/events.h"
#include "platform/files.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct DecisionCase {
    const char* name;
    bool launcherShot;
    size_t argumentCount;
    bool launcherSetting;
    bool shiftHeld;
    bool usableGamePath;
    bool wanted;
};

TEST(LauncherDecision, WhenTheLauncherOpens)
{
    const testing::TempDir temp;
    const std::string game = temp.path() + "/game";
    // An empty dat folder is enough for the last row to count the game path as usable.
    ASSERT_TRUE(files::makePath(game + "/dat").ok());

    // The rows fix the precedence. A launcher shot wins even with two arguments; otherwise one
    // argument rules the launcher out, despite the setting, shift and an unusable path. With no
    // arguments, the setting, shift or an unusable path is each enough alone.
    const DecisionCase cases[] = {
        {"launcher picture", true, 2, false, false, true, true},
        {"any argument", false, 1, true, true, false, false},
        {"setting on", false, 0, true, false, true, true},
        {"shift held", false, 0, false, true, true, true},
        {"saved folder not usable", false, 0, false, false, false, true},
        {"usable saved folder, setting off", false, 0, false, false, true, false},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        if (c.launcherShot) options.launcherShot = "shot.png";
        Settings settings;
        settings.launcher = c.launcherSetting;
        if (c.usableGamePath) Settings::setPath(settings.gamePath, game);
        EXPECT_EQ(launcher::isWanted(systemIo(), options, c.argumentCount, settings, c.shiftHeld), c.wanted);
    }
}

// PLAY hands the edited settings back, and the phase saves them.
TEST(LauncherPhase, PlaySavesTheEditedSettings)
{
    const testing::TempDir temp;
    const std::string game = temp.path() + "/game";
    ASSERT_TRUE(testing::copySampleGame(game).ok());
    SettingsLocation location;
    location.folder.emplace();
    ASSERT_TRUE(location.folder->set(temp.path()));
    location.file.emplace();
    ASSERT_TRUE(location.file->set(temp.path() + "/quillmoor.cfg"));
    Settings settings;
    Settings::setPath(settings.gamePath, game);
    Options options;
    options.launcherTab = LauncherTab::Game;

    int waits = 0;
    // Called repeatedly while the launcher waits. The first call just counts, later ones click the
    // frame limit choice until the setting reads 30, and the next pushes Return to press PLAY.
    const auto script = [&](const launcher::Launcher& l) {
        platform::Event event;
        // A click until it shows: a real pointer event may move the pointer
        // away behind the pushed ones.
        if (waits >= 1 && l.settings.fpsLimit != 30u) {
            const std::optional<launcher::layout::Box> box = l.layout->elementBox(launcher::layout::makeId("fps", 0));
            ASSERT_TRUE(box.has_value());
            event.x = box->x + box->width / 2.0f;
            event.y = box->y + box->height / 2.0f;
            event.button = platform::mouse_button::kLeft;
            event.type = platform::EventType::MouseButtonDown;
            ASSERT_TRUE(platform::pushEvent(event).ok());
        } else if (waits >= 1) {
            // Return is held back until the launcher's own settings show 30, otherwise PLAY could
            // hand back the unedited limit.
            event.type = platform::EventType::KeyDown;
            event.key = platform::key::kReturn;
            ASSERT_TRUE(platform::pushEvent(event).ok());
        }
        ++waits;
    };
    const Result<LauncherOutcome> outcome = app::runLauncherPhase(systemIo(), options, 0, settings, location, script);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome, LauncherOutcome::Play);
    EXPECT_EQ(settings.fpsLimit, 30u);
    // Starts from defaults, so an edited value absent from the file would make the comparison
    // fail.
    Settings saved;
    settings::parseText(testing::readFileText(temp.path() + "/quillmoor.cfg"), saved);
    EXPECT_EQ(saved, settings);
}

} // namespace
} // namespace qm
