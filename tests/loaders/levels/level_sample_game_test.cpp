// The sample game's level L01 reads through an asset store and the archives
// the classic provider opens, as the start-up lays them out.
#include "loaders/store/archive.h"
#include "loaders/texts/dialog.h"
#include "loaders/levels/level_background.h"
#include "loaders/levels/level_geometry.h"
#include "loaders/texts/scriptlet.h"

#include "fixtures/sample_game.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Copies the sample game into a temporary folder for each test, then reads level L01, a dialog and
// a scriptlet from its archives. SetUp opens the copy's dat folder and mounts it on the store,
// which the level readers search; the other test opens two archives directly through the same
// folder handle. The declaration order matters: members are destroyed in reverse, so the store
// goes before the folder handle it was given, and that handle before the folder itself.
class LevelSampleGame : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so the tests can rely on an open
    // folder and a mounted store.
    void SetUp() override
    {
        ASSERT_TRUE(testing::copySampleGame(root.path()).ok());
        auto opened = files::Dir::open(nullptr, root.file("dat"));
        ASSERT_TRUE(opened.ok());
        // dat must be filled before its handle is taken for the mount. As a member it keeps the
        // folder open for the whole test.
        dat = std::move(opened).value();
        store.addMount(Mount::archives(dirHandleOf(dat)));
    }

    SafePath level() const { return *SafePath::checkName("L01"); }

    testing::TempDir root;
    files::Dir dat;
    AssetStore store{systemIo()};
};

TEST_F(LevelSampleGame, EveryLevelFileReads)
{
    const Result<LevelBackground> background = levelFiles::readBackground(store, level());
    ASSERT_TRUE(background.ok()) << errorName(background.error());
    EXPECT_EQ(background->imagePath, "levels/L01/background.bkg");
    EXPECT_TRUE(background->lights && background->depth);
    // The fixed view's depth keys, not a background camera.
    EXPECT_FALSE(background->camera.has_value());
    ASSERT_TRUE(background->depthFit.has_value());
    // 200 is also the parser's default, so this line alone does not prove that the file sets
    // gscale. The g0 and g1 values differ from their defaults, 57088 and 27904, and must come from
    // the file.
    EXPECT_EQ(background->depthFit->gscale, 200.0f);
    EXPECT_EQ(background->depthFit->g0, 29000.0f);
    EXPECT_EQ(background->depthFit->g1, 0.0f);
    EXPECT_EQ(levelFiles::readBackgroundSize(store, level()), (BackgroundSize{640, 480}));

    const Result<GeometryRead> geometry = levelFiles::readGeometry(store, level());
    ASSERT_TRUE(geometry.ok()) << errorName(geometry.error());
    // A successful read is not enough here, since damage in the second walk map or the paths would
    // show up only as a warning.
    EXPECT_TRUE(geometry->warnings.empty());
    EXPECT_TRUE(geometry->geometry.walk && geometry->geometry.walk2 && geometry->geometry.grid);
    EXPECT_FALSE(geometry->geometry.areas.empty());
    EXPECT_FALSE(geometry->geometry.paths.empty());
}

TEST_F(LevelSampleGame, TheOpeningDialogAndScriptletRead)
{
    // The dialog and scriptlet readers take an Archive, not the store, so this test opens lang.dat
    // and other.dat itself.
    const Result<Archive> lang = Archive::open(systemIo(), dirHandleOf(dat), "common/lang.dat");
    ASSERT_TRUE(lang.ok());
    const Result<std::vector<DialogLine>> dialog = dialog::readClassic(*lang, "intro", 1, DialogQuirks::builtIn());
    ASSERT_TRUE(dialog.ok()) << errorName(dialog.error());
    // The exact count is asserted first, as the checks below index up to the last line.
    ASSERT_EQ(dialog->size(), 3u);
    EXPECT_EQ(dialog->at(0).text, "The gate is shut until dawn. Turn back, traveller.");
    EXPECT_TRUE(dialog->at(0).camera);
    EXPECT_EQ(dialog->at(1).label, "Warden");
    EXPECT_EQ(dialog->at(2).voice, "intro_xx_02.wav");

    const Result<Archive> other = Archive::open(systemIo(), dirHandleOf(dat), "common/other.dat");
    ASSERT_TRUE(other.ok());
    const Result<ScriptletFile> scriptlet = scriptlets::readClassic(*other, "intro");
    ASSERT_TRUE(scriptlet.ok()) << errorName(scriptlet.error());
    ASSERT_EQ(scriptlet->commands.size(), 11u);
    EXPECT_EQ(scriptlet->commands[0].line, 2u);
    EXPECT_EQ(scriptlet->commands[2].name, "WALKTO");
    EXPECT_EQ(scriptlet->commands[3].name, "WAITFORACTOR");
    // Index 10 is the last of the 11 commands, so the script was read to its end.
    EXPECT_EQ(scriptlet->commands[10].name, "GUI_NORMAL");
    EXPECT_EQ(scriptlet->points.size(), 2u);
}

} // namespace
} // namespace qm
