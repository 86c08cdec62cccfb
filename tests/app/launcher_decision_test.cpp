/*
 * Runs launcher::isWanted over a table of start-up situations and compares each answer with the
 * expected one. Each row builds fresh Options and Settings, so no choice carries over to the next
 * row.
 */
#include "app/launcher_phase.h"

#include "loaders/io.h"
#include "platform/files.h"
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
    // isWanted gets the real file system through systemIo(), so the usable game path has to be a
    // folder on disk, here one with a dat folder inside.
    ASSERT_TRUE(files::makePath(game + "/dat").ok());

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
        // Rows without a usable path keep the default gamePath. That alone opens the launcher in
        // the fifth row, yet one argument outweighs it in the second.
        if (c.usableGamePath) Settings::setPath(settings.gamePath, game);
        EXPECT_EQ(launcher::isWanted(systemIo(), options, c.argumentCount, settings, c.shiftHeld), c.wanted);
    }
}

} // namespace
} // namespace qm
