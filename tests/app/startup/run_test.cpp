/*
 * Drives app::run in the test process with made-up command lines, and checks the returned status
 * and log setting, the captured log lines and the settings file left on disk. The fixture points
 * HOME at a temporary folder, so the settings path is known and each test begins without a
 * settings file. Tests that need saved settings write the file before the run. Hooks passed to the
 * run close the launcher or record the start-up phases, which makes the inside of a run visible to
 * the checks.
 */
#include "app/startup/run.h"

#include "app/config/settings_text.h"
#include "fixtures/sample_game.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sdl/events.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::readFileText;
using testing::ScopedEnv;
using testing::TempDir;
using testing::writeFileText;

class RunSequence : public ::testing::Test {
protected:
    // XDG_DATA_HOME has to be cleared because a value there would take the place of
    // HOME/.local/share, and file() would then name the wrong path.
    RunSequence() : xdg_("XDG_DATA_HOME", nullptr), home_("HOME", temp_.path().c_str()) {}

    std::string folder() const { return temp_.path() + "/.local/share/Quillmoor"; }
    std::string file() const { return folder() + "/quillmoor.cfg"; }

    app::RunResult run(std::vector<const char*> args, const app::RunHooks& hooks = {})
    {
        // The parser expects the program's name at index 0, as in argv. The vector holds bare
        // pointers, so a caller's strings must outlive the call.
        args.insert(args.begin(), "quillmoor");
        return app::run(args, hooks);
    }

    // Closes the launcher with Escape as soon as its loop first waits.
    static app::RunHooks escape(int& waits)
    {
        // Only the first wait pushes Escape; later waits are still counted, so a final count of 1
        // proves that the one key press ended the loop.
        return {.launcherBeforeWait = [&waits](const launcher::Launcher&) {
            if (waits++ > 0) return;
            platform::Event key;
            key.type = platform::EventType::KeyDown;
            key.key = platform::key::kEscape;
            ASSERT_TRUE(platform::pushEvent(key).ok());
        }};
    }

    // Must stay declared before the two environment guards: members are built in this order, and
    // home_ takes its value from temp_.path().
    TempDir temp_;
    ScopedEnv xdg_;
    ScopedEnv home_;
};

TEST_F(RunSequence, ABadCommandLineTouchesNoFile)
{
    log::Capture capture;
    const app::RunResult result = run({"--frames", "2"});
    EXPECT_EQ(result.status.error(), Error::BadArgs);
    EXPECT_EQ(result.logSetting, LogLevel::Warn);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"error: --frames N needs --frames-dir DIR"});
    // A run that reads its settings also creates the folder, so its absence shows that parsing
    // failed before that step.
    EXPECT_FALSE(files::exists(nullptr, folder()));
}

TEST_F(RunSequence, APlayRunWithNoGameFolderAnywhereIsUsage)
{
    log::Capture capture;
    const app::RunResult result = run({"--play"});
    EXPECT_EQ(result.status.error(), Error::Usage);
    const std::vector<std::string> lines = capture.lines();
    // Fatal on purpose, as the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u);
    // Searching with rfind from position 0 can match only at the start, so this is a prefix test:
    // 0 means the line begins with the text.
    EXPECT_EQ(lines[0].rfind("error: usage: quillmoor-viewer <game-dir> [archive, e.g. 01_port/sprite.dat] ", 0), 0u);
    EXPECT_EQ(lines[1], "error: game directory not set: pass it as the first argument or set game_path in " + file());
    // The settings were read (and so written) before the check.
    EXPECT_TRUE(files::exists(nullptr, file()));
}

TEST_F(RunSequence, WithoutASettingsFolderTheUsageNamesTheBareFileName)
{
    // Hides the fixture's HOME for this test. With XDG_DATA_HOME cleared as well, there is nothing
    // to build a settings folder from.
    const ScopedEnv home("HOME", nullptr);
    log::Capture capture;
    EXPECT_EQ(run({"--play"}).status.error(), Error::Usage);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[1],
              "error: game directory not set: pass it as the first argument or set game_path in quillmoor.cfg");
}

TEST_F(RunSequence, TheUsageLinesIgnoreTheLogSettingButItsNoneSilencesTheExitLine)
{
    ASSERT_TRUE(files::makePath(folder()).ok());
    writeFileText(file(), settings::formatText(kDefaultSettings).value() + "log = none\n");
    log::Capture capture;
    const app::RunResult result = run({"--play"});
    EXPECT_EQ(result.status.error(), Error::Usage);
    EXPECT_EQ(result.logSetting, LogLevel::None);
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(RunSequence, AGameFolderOfAPlayRunIsRemembered)
{
    const std::string game = temp_.path() + "/game";
    // An empty dat folder is enough here: the run's status is discarded, and only the saved path
    // counts.
    ASSERT_TRUE(files::makePath(game + "/dat").ok());
    (void)run({game.c_str(), "--play", "--quit-after", "0"});
    Settings saved;
    settings::parseText(readFileText(file()), saved);
    EXPECT_EQ(saved.gamePath.view(), game);
}

TEST_F(RunSequence, TheSavedGameFolderServesARunWithoutOne)
{
    ASSERT_TRUE(files::makePath(folder()).ok());
    writeFileText(file(), settings::formatText(kDefaultSettings).value() + "game_path = /somewhere\n");
    log::Capture capture;
    // The run may still fail over this folder; what matters is that the error is no longer the one
    // for a missing game folder.
    EXPECT_NE(run({"--play"}).status.error(), Error::Usage);
    // A bare run shows the launcher first, as that folder is no game.
    int waits = 0;
    EXPECT_TRUE(run({}, escape(waits)).status.ok());
    EXPECT_EQ(waits, 1);
}

// Closing the launcher of a bare run ends it at once with success, no line
// and the settings file as it was.
TEST_F(RunSequence, ABareRunOpensTheLauncherAndClosingItEndsTheRun)
{
    ASSERT_TRUE(files::makePath(folder()).ok());
    const std::string text = settings::formatText(kDefaultSettings).value();
    writeFileText(file(), text);
    log::Capture capture;
    int waits = 0;
    const app::RunResult result = run({}, escape(waits));
    EXPECT_TRUE(result.status.ok());
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(readFileText(file()), text);
}

// The run reports each start-up phase as it ends, in order, up to where the
// run stops.
TEST_F(RunSequence, EachStartupPhaseIsReportedInOrderUpToWhereTheRunStops)
{
    using enum app::StartupPhase;
    const std::string game = temp_.path() + "/game";
    ASSERT_TRUE(testing::copySampleGame(game).ok());
    const std::string shot = temp_.path() + "/s.png";
    const std::string frames = temp_.path() + "/frames";
    const std::string missing = temp_.path() + "/none";
    const std::vector<app::StartupPhase> toFirstEntry = {GameFolder, StartOption, Window,    Sources,
                                                          Interface,  MenuAssets,  PlayStart,   FirstEntry};
    std::vector<app::StartupPhase> toFrame = toFirstEntry;
    toFrame.insert(toFrame.end(), {StartView, Frame});
    struct PhaseRun {
        std::vector<const char*> args;
        bool ok;
        std::vector<app::StartupPhase> phases;
    };
    // Each row gives the arguments, whether the run succeeds, and the phases expected. An unknown
    // start stops after GameFolder, and a missing folder stops before any phase ends.
    const PhaseRun runs[] = {
        {{game.c_str(), "--start", "location:L01", "--shot", shot.c_str()}, true, toFrame},
        {{game.c_str(), "--play", "--quit-after", "0"}, true, toFirstEntry},
        {{game.c_str(), "--frames", "2", "--frames-dir", frames.c_str()}, false, toFirstEntry},
        {{game.c_str(), "--start", "nowhere"}, false, {GameFolder}},
        {{missing.c_str(), "--shot", shot.c_str()}, false, {}},
    };
    log::Capture capture;
    for (const PhaseRun& phaseRun : runs) {
        // Index 1 is the option after the game folder, so every row needs at least two arguments.
        SCOPED_TRACE(phaseRun.args[1]);
        // Made afresh for each row, so phases of one run cannot leak into the next comparison.
        std::vector<app::StartupPhase> seen;
        app::RunHooks hooks;
        hooks.phaseDone = [&seen](app::StartupPhase phase) { seen.push_back(phase); };
        EXPECT_EQ(run(phaseRun.args, hooks).status.ok(), phaseRun.ok);
        EXPECT_EQ(seen, phaseRun.phases);
    }
}

} // namespace
} // namespace qm
