// The project provider of a level's data over the sample project laid over
// the sample game: levels and battles by block, scenes and dialogs from the
// modules, level files from the classic archives behind the project.
#include "classic/data/project_data.h"

#include "core/catalogue/game_env_loader.h"
#include "fixtures/sample_game.h"
#include "fixtures/sample_project.h"
#include "loaders/store/manifest.h"
#include "support/sample_project_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qm::classic {
namespace {

// Checks the level data that a ProjectDataBuilder makes from the sample project's modules and from
// the classic archives behind them. The fixture brings the loaded project, and a test body runs
// only once that load has succeeded. Each test builds from the fixture's data sources, asks for a
// level by name and reads the GameData it gets back. textOr folds the three outcomes of a read
// into one string, so that a comparison tells a failed read ("error") from an absent file ("none")
// and from real content.
std::string textOr(const Result<std::optional<std::vector<uint8_t>>>& bytes)
{
    if (!bytes) return "error";
    return *bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string("none");
}

class SampleProjectData : public ::testing::Test, public testing::SampleProjectEnv {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a project
    // that did not load.
    void SetUp() override { ASSERT_EQ(loadError, Error::None) << errorName(loadError); }
};

TEST_F(SampleProjectData, LevelsAndBattlesAreBlocksOfTheModules)
{
    ProjectDataBuilder builder(dataSources());
    // An unknown name, one with a separator, the parent folder and an empty name all get the same
    // error.
    for (const std::string_view level : {"nowhere", "a/b", "..", ""})
        EXPECT_EQ(builder.create(level).error(), Error::NoSuchLevel) << level;

    // Level names match in any case: "PIT" comes back under the key "battle pit".
    const Result<std::unique_ptr<GameData>> pit = builder.create("PIT");
    ASSERT_TRUE(pit.ok());
    EXPECT_EQ((*pit)->levelBlockKey(), "battle pit");
    EXPECT_TRUE((*pit)->levelEntryNames().empty() && (*pit)->startScripts().empty() && (*pit)->modFiles().empty());
    // "none" and not "error": a script that is absent is a successful read with nothing in it.
    EXPECT_EQ(textOr((*pit)->readScript("ft_warden.ss")), "none");
    EXPECT_FALSE((*pit)->findOverride("ft_warden.ss").has_value());

    EXPECT_TRUE(project::isBattle(env.modules, "Pit"));
    EXPECT_FALSE(project::isBattle(env.modules, "town"));

    core::ModuleList none;
    ProjectDataBuilder empty({systemIo(), none, dat.handle(), nullptr, {}, {}});
    // Without modules the answer is NoProject, even for "town", which the sample project does
    // have.
    EXPECT_EQ(empty.create("town").error(), Error::NoProject);
}

TEST_F(SampleProjectData, AClassicLevelsFilesComeWithTheProjectsOwnPaths)
{
    ProjectDataBuilder builder(dataSources());
    const Result<std::unique_ptr<GameData>> made = builder.create("L01");
    ASSERT_TRUE(made.ok()) << errorName(made.error());
    // The first star opens the Result, the second the unique_ptr. The reference is good only while
    // made lives.
    GameData& data = **made;
    EXPECT_EQ(data.levelBlockKey(), "level L01");
    const Result<GeometryRead> geometry = data.readLevelGeometry();
    ASSERT_TRUE(geometry.ok());
    EXPECT_TRUE(geometry->geometry.walk.has_value());
    EXPECT_EQ(geometry->geometry.areas.size(), 5u);  // with the exits to L03 and L02
    // The names are compared in order and without repeats: the project's patrol takes the place of
    // the classic one and is not added beside it.
    std::vector<std::string> names;
    for (const LevelPath& path : geometry->geometry.paths) names.push_back(path.name);
    EXPECT_EQ(names, (std::vector<std::string>{"patrol", "birds", "ferry"}));
    EXPECT_EQ(geometry->geometry.paths[0].points.size(), 2u);  // the classic patrol has three
    EXPECT_EQ(data.readBackgroundImage(), (BackgroundSize{640, 480}));
    EXPECT_EQ(data.spriteFrameCount("door"), 2u);
    EXPECT_TRUE(data.hasVoice("hello.wav"));
    EXPECT_TRUE(data.readBackground().ok());
}

TEST_F(SampleProjectData, ScenesAndDialogsComeFromTheirBlocks)
{
    ProjectDataBuilder builder(dataSources());
    const Result<std::unique_ptr<GameData>> made = builder.create("town");
    ASSERT_TRUE(made.ok());
    GameData& data = **made;

    // The name may carry its extension, in any case.
    const Result<std::vector<DialogLine>> dialog = data.readDialog("intro.DLG", 0);
    ASSERT_TRUE(dialog.ok()) << errorName(dialog.error());
    ASSERT_EQ(dialog->size(), 2u);
    EXPECT_EQ((*dialog)[0].text, "\xD1\xF2\xEE\xE9.");
    EXPECT_EQ((*dialog)[0].voice, "warden_01.wav");
    EXPECT_EQ((*dialog)[0].cameraX, 320);
    EXPECT_EQ((*dialog)[0].cameraY, -200);
    EXPECT_EQ((*dialog)[1].label, "traveller");
    EXPECT_FALSE((*dialog)[1].camera);
    EXPECT_EQ(data.readDialog("outro", 0).error(), Error::NotFound);

    const Result<ScriptletFile> scene = data.readScriptlets("intro");
    ASSERT_TRUE(scene.ok()) << errorName(scene.error());
    EXPECT_FALSE(scene->disabled);
    EXPECT_EQ(scene->points.size(), 2u);
    std::vector<std::string> commands;
    for (const ScriptletCommand& command : scene->commands) commands.push_back(command.name);
    EXPECT_EQ(commands, (std::vector<std::string>{"GUI_CUTSCENE", "PLACEHEROES", "WALKTO", "ACTORSETSTATE",
                                                  "GO_RUNFUN", "ADDONSCRIPTLET", "SOUND", "DIALOG_INIT",
                                                  "DIALOG_DISPLAY", "ROCKET", "ANIMATION", "DISABLEOBJECT", "WEAPON",
                                                  "DELAY", "ZOOM", "DOLLY", "LOADLEVEL", "GUI_NORMAL"}));
    EXPECT_EQ(scene->commands[2].args[0].text, "#HERO_SELECTED");
    EXPECT_EQ(scene->commands[7].args[1].text, "intro.dlg");
    // Command 13 is DELAY, which counts ticks: at 30 to the second, 45 is a wait of 1.5 seconds.
    EXPECT_EQ(scene->commands[13].args[0].number, 45.0f);
    EXPECT_EQ(data.readScriptlets("outro").error(), Error::NotFound);
}

} // namespace
} // namespace qm::classic
