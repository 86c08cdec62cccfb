// The sample game's exits through the application's level session and the
// level's own turn: L01's "to_l03" takes the party to L03 and L03's
// "to_l01" brings it back to the same World, while "to_l02" names L02, whose
// World cannot be made: one log line, and L01 stays current and stopped.
#include "app/startup/game.h"
#include "app/startup/play_session.h"
#include "core/creation/world_host.h"
#include "core/objects/call_by_name.h"
#include "core/world/world.h"
#include "fixtures/sample_exits.h"
#include "fixtures/sample_game.h"
#include "app/hidden_renderer.h"
#include "level/flow/play_turn.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qm::app {
namespace {

class SampleExits : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
        ASSERT_TRUE(drawing_.open("exits").ok());
        ASSERT_TRUE(testing::copySampleGame(game_.path()).ok());
        ASSERT_TRUE(fixtures::writeUnmadeLevel(game_.path(), "L02").ok());
        core::ProjectGameEnvLoader loader(content_.env, content_.rules);
        auto folders = openGameFolder({systemIo(), content_.rules, game_.path(), "", std::nullopt, false, &loader});
        ASSERT_TRUE(folders.ok());
        content_.folders = std::move(*folders);
        auto data = makeGameDataHooks(systemIo(), content_.folders, content_.env.modules, content_.rules);
        ASSERT_TRUE(data.ok());
        content_.gameData = std::move(*data);
        host_.maker.rules = &content_.rules;
        host_.maker.builder = content_.gameData.builder.get();
        host_.maker.layers = level::worldLayers();

        level::EnterContext parts;
        parts.viewerIndex = &viewerIndex_;
        parts.scroll = &scroll_;
        parts.zoom = &zoom_;
        parts.camera = &camera_;
        parts.lastSeenTick = &lastSeenTick_;
        parts.idleChatter = &idleChatter_;
        parts.playMode = true;
        parts.sources.io = &systemIo();
        parts.sources.renderer = drawing_.renderer.get();
        parts.sources.dataFolder = content_.folders.dat.handle();
        session_.emplace(host_, slot_, parts);
        turn_.emplace(*session_);
        ASSERT_TRUE(session_->openLevel("L01").ok());
    }

    void TearDown() override
    {
        if (session_) session_->unloadGame();
        drawing_.close();
    }

    // The exit's walk-to interaction, then one pass of the level's turn.
    void takeExit(std::string_view exit)
    {
        World& world = *host_.current;
        Object* const area = world.runtime.findObject(exit);
        ASSERT_NE(area, nullptr) << exit;
        ASSERT_EQ(world::callByName(world.runtime, *area, "LevelSwitch", {}).error, Error::None);
        level::TurnInput input;
        input.headless = true;
        input.playMode = true;
        const level::TurnRequests requests = turn_->run(input);
        EXPECT_TRUE(requests.passEnds);
    }

    testing::HiddenRenderer drawing_;
    testing::ScopedEnv gameEnv_{"QUILLMOOR_GAME", nullptr};
    testing::TempDir game_;
    GameContent content_;
    WorldHost host_;
    level::PlaySlot slot_;
    platform::FPoint scroll_;
    float zoom_ = 1.0f;
    level::ViewCamera camera_;
    uint64_t lastSeenTick_ = 0;
    uint64_t idleChatter_ = 0;
    uint64_t viewerIndex_ = 0;
    std::optional<PlaySession> session_;
    std::optional<level::PlayTurn> turn_;
};

TEST_F(SampleExits, ThePartyGoesToL03AndBackToTheSameL01)
{
    World* const l01 = host_.current;
    level::PlayState* const l01State = slot_.state.get();
    takeExit("to_l03");
    ASSERT_NE(host_.current, nullptr);
    EXPECT_EQ(host_.current->levelName, "L03");
    EXPECT_NE(host_.current->runtime.findObject("traveller"), nullptr);
    EXPECT_TRUE(session_->inPlay());
    // Both pictures are 640 × 480: the view stays at scroll 0.
    EXPECT_EQ(scroll_.x, 0.0f);
    EXPECT_EQ(scroll_.y, 0.0f);

    takeExit("to_l01");
    EXPECT_EQ(host_.current, l01);
    EXPECT_EQ(slot_.state.get(), l01State);
    EXPECT_EQ(host_.keptWorlds.count("l03"), 1u);
    EXPECT_FALSE(session_->playClock().stopped);
}

TEST_F(SampleExits, TheExitToTheUnmakeableL02StopsTheGameInL01)
{
    log::Capture capture;
    World* const l01 = host_.current;
    takeExit("to_l02");
    EXPECT_EQ(host_.current, l01);
    EXPECT_TRUE(session_->inPlay());
    EXPECT_TRUE(session_->playClock().stopped);
    int failures = 0;
    for (const std::string& line : capture.lines())
        failures += line.starts_with("error: level switch failed, game stopped: ") ? 1 : 0;
    EXPECT_EQ(failures, 1) << capture.text();
}

} // namespace
} // namespace qm::app

#include "sample_runs.h"

namespace qm::app {
namespace {

// Rows 0 to 39 of the shot, which no object, exit or interface covers, as
// the level's background has them from the view's first row on.
void expectTopRowsOf(const std::string& shot, const RgbaImage& background, uint32_t scrollY = 0)
{
    SCOPED_TRACE(shot);
    const qm::testing::Png png = qm::testing::readPng(shot);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(background.width, 640u);
    size_t wrong = 0;
    for (uint32_t y = 0; y < fixtures::kFreeTopRows; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            const uint8_t* got = png.at(static_cast<int>(x), static_cast<int>(y));
            const uint8_t* want = background.pixels.data() + (static_cast<size_t>(y + scrollY) * 640 + x) * 4;
            for (int c = 0; c < 3; ++c) wrong += std::abs(int(got[c]) - int(want[c])) > 2 ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0u);
}

// The whole program: the first party member is selected, a click on L01's
// exit walks the party there and into L03, a click on L03's exit back; and
// in another run the exit to L02 stops the game with one log line. The HUD
// bar covers the frame's bottom rows, so L03 opens scrolled 50 rows down to
// the party arriving there, and its exit back shows 50 rows higher.
TEST_F(SampleRuns, TheExitsTakeThePartyToL03AndBackAndTheOneToL02StopsTheGame)
{
    log::Capture capture;
    const std::string l03 = out.file("l03.png"), l01 = out.file("l01.png");
    ASSERT_TRUE(runViewer(game.path(), {"--start", "location:L01", "--input",
                                        "W; p 1; c 600,240; w 90; s " + l03 + "; c 40,190; w 90; s " + l01 + "; q"})
                    .ok())
        << capture.text();
    const RgbaImage l03Background = levelPicture(game.path(), "background\\L03.bkg", "L03/sprite.dat");
    const RgbaImage l01Background = levelPicture(game.path(), "background\\L01.bkg");
    expectTopRowsOf(l03, l03Background, 50);
    expectTopRowsOf(l01, l01Background);
    // The two levels' skies differ.
    EXPECT_NE(std::vector<uint8_t>(l03Background.pixels.data(), l03Background.pixels.data() + 640 * 4),
              std::vector<uint8_t>(l01Background.pixels.data(), l01Background.pixels.data() + 640 * 4));

    log::Capture failing;
    ASSERT_TRUE(runViewer(game.path(), {"--start", "location:L01", "--input", "W; p 1; c 600,120; w 90; q"}).ok())
        << failing.text();
    int failures = 0;
    for (const std::string& line : failing.lines())
        failures += line.starts_with("error: level switch failed, game stopped: ") ? 1 : 0;
    EXPECT_EQ(failures, 1) << failing.text();
}

} // namespace
} // namespace qm::app
