// The menu's game actions over the sample game's running level: saving
// (refused in a battle, silent without a level, warned without a saves
// folder, an old thumbnail dropped without a picture), loading (an empty,
// damaged or foreign slot never touches the running game and says why in
// one log line; a good slot saves back identical), resume, end the game,
// quit, the retries inside and outside a battle level, and a new game of the
// sample project's game block.
#include "app/content/game_data_hooks.h"
#include "app/content/game_folder.h"
#include "core/catalogue/game_env_loader.h"
#include "app/startup/game_actions.h"
#include "app/startup/run_levels.h"
#include "app/hidden_renderer.h"
#include "support/save_stacks.h"
#include "sample_runs.h"

#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_level.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "fixtures/save_slots.h"
#include "fixtures/whole_files.h"
#include "level/play/level_session.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::app {
namespace {

class GameActionsTest : public SampleRuns {
protected:
    void SetUp() override
    {
        SampleRuns::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(drawing_.open("game actions test").ok());
        core::ProjectGameEnvLoader loader(content_.env, content_.rules);
        auto folders =
            openGameFolder({systemIo(), content_.rules, gameFolder(), "", std::nullopt, false, &loader});
        ASSERT_TRUE(folders.ok());
        content_.folders = std::move(folders).value();
        auto hooks = makeGameDataHooks(systemIo(), content_.folders, content_.env.modules, content_.rules);
        ASSERT_TRUE(hooks.ok());
        content_.gameData = std::move(hooks).value();
        openRunLevels(app_, systemIo(), content_, *drawing_.renderer, levels_);
        ASSERT_TRUE(levels_.session.has_value());
        app_.ui.menu = &menu_;
        app_.rules = &content_.rules;
        app_.run.savesFolder = saves_.file("saves");
        actions_.emplace(app_, *levels_.session, saves::systemSaveFiles(), thumbnails_);
    }

    // The classic game; the sample project's tests give its folder.
    virtual std::string gameFolder() const { return game.path(); }

    void TearDown() override
    {
        actions_.reset();
        if (app_.play.level != nullptr) app_.play.level->unloadGame();
        drawing_.close();
    }

    // L01 running, the in-game menu open.
    World* startLevel()
    {
        EXPECT_TRUE(levels_.session->openLevel("L01").ok());
        EXPECT_TRUE(app_.play.inPlay());
        menu_.open = true;
        menu_.page = ui::kInGamePage;
        return levels_.host.current;
    }

    std::string slotFile(uint32_t number) const
    {
        return saves_.file("saves/slot" + std::to_string(number) + ".qmsave");
    }

    Status run(ui::GameAction action, int32_t slot = 0)
    {
        return actions_->runAction({static_cast<uint8_t>(action), slot});
    }

    testing::HiddenRenderer drawing_;
    GameContent content_;
    App app_;
    RunLevels levels_;
    ui::MenuState menu_;
    NoSlotThumbnails thumbnails_;
    qm::testing::TempDir saves_;
    std::optional<GameActions> actions_;
};

TEST_F(GameActionsTest, ASavedGameLoadsAndSavesBackIdentical)
{
    startLevel();
    menu_.wantsTextEntry = true;
    const std::string typed = "by the gate";
    std::copy(typed.begin(), typed.end(), menu_.typedName.begin());
    menu_.typedLength = static_cast<uint8_t>(typed.size());
    ASSERT_TRUE(run(ui::GameAction::Save, 0).ok());
    EXPECT_FALSE(menu_.open);
    EXPECT_FALSE(menu_.wantsTextEntry);
    EXPECT_TRUE(menu_.lastSlotValid);
    EXPECT_EQ(menu_.slotNames[0], "by the gate");
    const std::string first = qm::testing::readFileText(slotFile(1));
    EXPECT_NE(first.find("\nname by the gate\n"), std::string::npos) << first;

    const World* before = levels_.host.current;
    menu_.open = true;
    ASSERT_TRUE(run(ui::GameAction::Load, 0).ok());
    EXPECT_TRUE(app_.play.inPlay());
    EXPECT_FALSE(menu_.open);
    EXPECT_NE(levels_.host.current, before);
    menu_.wantsTextEntry = true;
    menu_.typedLength = static_cast<uint8_t>(typed.size());
    ASSERT_TRUE(run(ui::GameAction::Save, 1).ok());
    // The same, save for the empty stacks of the traveller's rounds that the
    // restore hands the other party members.
    const qm::testing::SaveWithoutStacks second =
        qm::testing::withoutEmptyStacks(qm::testing::readFileText(slotFile(2)));
    EXPECT_EQ(second.text, first);
    EXPECT_EQ(second.stacks, (std::vector<std::string>{"hunter_am_3011", "scout_am_3011"}));
}

TEST_F(GameActionsTest, SavesThatMustNotWriteOnlyCloseTheMenu)
{
    // No level: nothing written, the menu closed.
    menu_.open = true;
    ASSERT_TRUE(run(ui::GameAction::Save, 0).ok());
    EXPECT_FALSE(menu_.open);
    EXPECT_FALSE(files::exists(nullptr, slotFile(1)));

    // A battle running: refused.
    World* world = startLevel();
    ASSERT_NE(world, nullptr);
    world->battle.active = 1;
    ASSERT_TRUE(run(ui::GameAction::Save, 0).ok());
    EXPECT_FALSE(menu_.open);
    EXPECT_FALSE(files::exists(nullptr, slotFile(1)));
    world->battle.active = 0;

    // No saves folder: a warning, nothing written, and a load does nothing.
    app_.run.savesFolder.reset();
    menu_.open = true;
    {
        log::Capture capture;
        ASSERT_TRUE(run(ui::GameAction::Save, 0).ok());
        EXPECT_NE(capture.text().find("save: no saves folder"), std::string::npos) << capture.text();
    }
    EXPECT_FALSE(menu_.open);
    EXPECT_TRUE(actions_->loadSave(0).ok());
    EXPECT_EQ(levels_.host.current, world);
}

TEST_F(GameActionsTest, ASaveWithoutAPictureDropsTheOldThumbnail)
{
    startLevel();
    ASSERT_TRUE(fixtures::writeFileMakingFolders(slotFile(3) + ".png",
                                                 fixtures::thumbnailFile(fixtures::ThumbnailKind::Good)).ok());
    ASSERT_TRUE(run(ui::GameAction::Save, 2).ok());
    EXPECT_TRUE(files::exists(nullptr, slotFile(3)));
    EXPECT_FALSE(files::exists(nullptr, slotFile(3) + ".png"));

    // With a picture the thumbnail is the game's own shape.
    app_.ui.saveThumbnail = fixtures::thumbnailPixels();
    app_.ui.saveThumbnailValid = true;
    ASSERT_TRUE(run(ui::GameAction::Save, 2).ok());
    EXPECT_EQ(qm::testing::readFileText(slotFile(3) + ".png").size(),
              fixtures::thumbnailFile(fixtures::ThumbnailKind::Good).size());
}

TEST_F(GameActionsTest, RefusedLoadsLeaveTheRunningGameAndTheFile)
{
    World* running = startLevel();
    ASSERT_NE(running, nullptr);
    struct Case {
        std::string name;
        std::string line;
    };
    const Case cases[] = {
        {"", "load: slot 4: FileNotFound"},
        {"cut_in_world", "load: slot 4: line 7: BadSave"},
        {"name_only_obj", "load: slot 4: line 4: BadSave"},
        {"future_digit", "load: slot 4: line 1: BadSave"},
        {"class_leaves", "load: slot 4: line 4: BadSave"},
        {"missing_level", "load: slot 4: level L99: "},
    };
    for (const Case& c : cases) {
        (void)files::remove(slotFile(4));
        std::string text;
        for (const auto& [name, body] : fixtures::damagedSlotSaves())
            if (name == c.name) text = body;
        if (!c.name.empty()) {
            ASSERT_TRUE(fixtures::writeTextMakingFolders(slotFile(4), text).ok());
        }
        menu_.open = true;
        log::Capture capture;
        ASSERT_TRUE(run(ui::GameAction::Load, 3).ok());
        EXPECT_EQ(levels_.host.current, running) << c.name;
        EXPECT_TRUE(app_.play.inPlay()) << c.name;
        EXPECT_FALSE(menu_.open) << c.name;
        EXPECT_NE(capture.text().find(c.line), std::string::npos) << c.name << ": " << capture.text();
        if (!c.name.empty()) {
            EXPECT_EQ(qm::testing::readFileText(slotFile(4)), text) << c.name;
        }
    }
}

TEST_F(GameActionsTest, ResumeEndQuitAndANothingToRetry)
{
    startLevel();
    ASSERT_TRUE(run(ui::GameAction::Resume).ok());
    EXPECT_FALSE(menu_.open);
    EXPECT_TRUE(app_.play.inPlay());

    // Retry outside a battle level with no battle kept: the menu only closes.
    menu_.open = true;
    const World* running = levels_.host.current;
    ASSERT_TRUE(run(ui::GameAction::RetryBattle).ok());
    EXPECT_EQ(levels_.host.current, running);
    EXPECT_FALSE(menu_.open);

    ASSERT_TRUE(run(ui::GameAction::Quit).ok());
    EXPECT_TRUE(app_.video.quitRequested);

    menu_.page = ui::kSoundPage;
    menu_.wantsTextEntry = true;
    ASSERT_TRUE(run(ui::GameAction::EndGame).ok());
    EXPECT_FALSE(app_.play.inPlay());
    EXPECT_TRUE(menu_.open);
    EXPECT_EQ(menu_.page, ui::kMainPage);
    EXPECT_FALSE(menu_.wantsTextEntry);

    // Without a level the retry reopens the menu afresh.
    menu_.page = ui::kOptionsPage;
    ASSERT_TRUE(run(ui::GameAction::RetryBattle).ok());
    EXPECT_TRUE(menu_.open);
    EXPECT_EQ(menu_.page, ui::kMainPage);

    // No menu record: nothing happens at all.
    app_.ui.menu = nullptr;
    app_.video.quitRequested = false;
    ASSERT_TRUE(run(ui::GameAction::Quit).ok());
    EXPECT_FALSE(app_.video.quitRequested);
}

TEST_F(GameActionsTest, RetryInsideABattleLevelRestartsItWithTheImmunitiesOfTheBattleSnapshot)
{
    ASSERT_TRUE(levels_.session->openLevel("B1").ok());
    World* battle = levels_.host.current;
    ASSERT_NE(battle, nullptr);
    ASSERT_TRUE(battleLevel::isCombatLevel(*battle));
    // The learned immunities since the battle began, and those it began with.
    LevelSnapshot kept = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
    kept.immunity[0] = 5;
    kept.immunity[34] = 9;
    levels_.host.battleSnapshot = std::move(kept);
    levels_.host.battleLevel = "B1";
    levels_.host.sharedBattleBlock.rowFlags.rowCells[0] = 77;
    levels_.host.sharedBattleBlock.rowFlags.rowCells[34] = 1;
    ++battle->tickCounter;
    menu_.open = true;

    log::Capture capture;
    ASSERT_TRUE(run(ui::GameAction::RetryBattle).ok());
    EXPECT_EQ(capture.text().find("retry: "), std::string::npos) << capture.text();
    ASSERT_TRUE(app_.play.inPlay());
    ASSERT_NE(levels_.host.current, nullptr);
    EXPECT_EQ(levels_.host.current->levelName, "B1");
    EXPECT_EQ(levels_.host.current->tickCounter, 0u);
    EXPECT_EQ(levels_.host.sharedBattleBlock.rowFlags.rowCells[0], 5);
    EXPECT_EQ(levels_.host.sharedBattleBlock.rowFlags.rowCells[34], 9);
    EXPECT_FALSE(menu_.open);
    // The battle snapshot stays for the next retry.
    EXPECT_TRUE(levels_.host.battleSnapshot.has_value());
}

// From outside the battle level the retry starts the battle level again
// from a copy of the battle snapshot, which stays for the next retry; a
// battle level the game cannot make leaves no game and the menu afresh.
TEST_F(GameActionsTest, RetryFromOutsideTheBattleLevelStartsItFromTheBattleSnapshot)
{
    struct Case {
        const char* level;
        bool restarts;
    };
    for (const Case& c : {Case{"B1", true}, Case{"L99", false}}) {
        startLevel();
        LevelSnapshot kept = LevelSnapshot::make(*std::pmr::new_delete_resource()).value();
        kept.immunity[3] = 6;
        levels_.host.battleSnapshot = std::move(kept);
        levels_.host.battleLevel = c.level;
        levels_.host.sharedBattleBlock.rowFlags.rowCells[3] = 40;

        log::Capture capture;
        ASSERT_TRUE(run(ui::GameAction::RetryBattle).ok()) << c.level;
        EXPECT_EQ(capture.text().find("retry: ") != std::string::npos, !c.restarts) << c.level << capture.text();
        EXPECT_EQ(app_.play.inPlay(), c.restarts) << c.level;
        EXPECT_EQ(menu_.open, !c.restarts) << c.level;
        EXPECT_EQ(menu_.page, c.restarts ? ui::kInGamePage : ui::kMainPage) << c.level;
        EXPECT_TRUE(levels_.host.battleSnapshot.has_value()) << c.level;
        ASSERT_TRUE(levels_.host.keptSnapshot.has_value()) << c.level;
        EXPECT_EQ(levels_.host.keptSnapshot->immunity[3], 6) << c.level;
        EXPECT_EQ(levels_.host.sharedBattleBlock.rowFlags.rowCells[3], 6) << c.level;
        if (c.restarts) {
            ASSERT_NE(levels_.host.current, nullptr);
            EXPECT_EQ(levels_.host.current->levelName, "B1");
        }
    }
}

// The sample project's game block, starting in the level L01 with the party
// on the level's path "start" from its second point.
class NewGameTest : public GameActionsTest {
protected:
    std::string gameFolder() const override
    {
        const std::string block = game.file("project/src/game.qms");
        std::string text = qm::testing::readFileText(block);
        const std::string town = "start = ~l\"town\";";
        const size_t at = text.find(town);
        if (at != std::string::npos)
            text.replace(at, town.size(), "start = ~l\"L01\";\n    start_area = \"start\";\n    start_point = 1;");
        qm::testing::writeFileText(block, text);
        return game.file("project");
    }
};

TEST_F(NewGameTest, ANewGameStartsTheGameBlocksLevelWithItsPartyOnThePath)
{
    // From a running game as from none: the old World goes, the menu closes.
    startLevel();
    const World* before = levels_.host.current;
    const Status started = run(ui::GameAction::NewGame);
    ASSERT_TRUE(started.ok()) << errorName(started.error());
    ASSERT_TRUE(app_.play.inPlay());
    EXPECT_FALSE(menu_.open);
    World* world = levels_.host.current;
    ASSERT_NE(world, nullptr);
    EXPECT_NE(world, before);
    EXPECT_EQ(world->levelName, "L01");
    const world::Party party = world::party(*world);
    ASSERT_EQ(party.count, 2u);
    // The level's path "start" has its points at (200, 300), (240, 300) and (280, 300).
    const std::array<std::array<float, 2>, 2> points{{{240, 300}, {280, 300}}};
    for (size_t i = 0; i < party.count; ++i) {
        const WorldPoint want = projection::screenToFloor(*world, false, points[i][0], points[i][1]);
        const Object& member = *party.objects()[i];
        const objectVars::Position at = objectVars::position(member);
        EXPECT_FLOAT_EQ(at.x, want.x) << i;
        EXPECT_FLOAT_EQ(at.y, want.y) << i;
    }
}

} // namespace
} // namespace qm::app
