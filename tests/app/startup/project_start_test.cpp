// The start-up over the sample project and the sample game: the test room's
// battle from the modules, and the game data the worlds will be built from.
#include "app/startup/game.h"
#include "app/content/start_option.h"

#include "fixtures/sample_game.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::app {
namespace {

class ProjectStart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testing::copySampleGame(game_.path()).ok()); }

    // The content step as the run takes it, with the real loader.
    Status open(const std::string& path)
    {
        core::ProjectGameEnvLoader loader(content_.env, content_.rules);
        QM_TRY_ASSIGN(content_.folders,
                      openGameFolder({systemIo(), content_.rules, path, "", std::nullopt, false, &loader}));
        QM_TRY_ASSIGN(content_.gameData,
                      makeGameDataHooks(systemIo(), content_.folders, content_.env.modules, content_.rules));
        return success();
    }

    testing::ScopedEnv gameEnv_{"QUILLMOOR_GAME", nullptr};
    testing::TempDir game_;
    GameContent content_;
};

TEST_F(ProjectStart, ATestRoomWithoutABattleTakesTheProjectsFirst)
{
    ASSERT_TRUE(open(game_.file("project")).ok());
    EXPECT_EQ(firstBattle(content_.env.modules), std::optional<std::string_view>("den"));
    const Result<StartPlan> plan = parseStartOption("test-room:hero", firstBattle(content_.env.modules));
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan->archive, "den/sprite.dat");
}

TEST_F(ProjectStart, AProjectsWorldsReadItsBlocksAndTheClassicGamesItsArchives)
{
    ASSERT_TRUE(open(game_.file("project")).ok());
    ASSERT_NE(content_.gameData.builder, nullptr);
    const Result<std::unique_ptr<GameData>> level = content_.gameData.builder->create("L01");
    ASSERT_TRUE(level.ok()) << errorName(level.error());
    EXPECT_EQ((*level)->levelBlockKey(), "level L01");
    EXPECT_EQ(content_.gameData.builder->create("L02").error(), Error::NoSuchLevel);
    EXPECT_TRUE(content_.gameData.isBattle("PIT"));
    EXPECT_FALSE(content_.gameData.isBattle("town"));
    EXPECT_TRUE(content_.rules.projectRules());
}

TEST_F(ProjectStart, TheClassicGamesWorldsReadItsArchives)
{
    ASSERT_TRUE(open(game_.path()).ok());
    const Result<std::unique_ptr<GameData>> level = content_.gameData.builder->create("L01");
    ASSERT_TRUE(level.ok()) << errorName(level.error());
    // Six level files, nine classes, a path class and the hunter, the
    // traveller's five items and the coin.
    EXPECT_EQ((*level)->levelEntryNames().size(), 23u);
    EXPECT_FALSE(content_.gameData.isBattle("pit"));
    EXPECT_TRUE(content_.env.starts.empty());
    EXPECT_EQ(tunables::readInt(content_.rules.tunables(), "grid_mode", 0), 2);
}

TEST_F(ProjectStart, ThePackageCopyPlaysOverTheGameItLiesIn)
{
    ASSERT_TRUE(open(game_.file("mods/sample_project.qmp")).ok());
    const Result<std::unique_ptr<GameData>> level = content_.gameData.builder->create("town");
    ASSERT_TRUE(level.ok()) << errorName(level.error());
    EXPECT_EQ((*level)->readScriptlets("intro")->commands.size(), 18u);
}

} // namespace
} // namespace qm::app
