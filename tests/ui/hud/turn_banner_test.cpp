// The battle titles drawn and read back: the game-over and victory titles
// fading in, the turn banner started by a change of side, the signature
// picture fading in and out.
#include "core/world_harness.h"

#include "rules/tunables/tunables_lookup.h"
#include "ui/hud/turn_banner.h"

#include "ui/text/text_canvas.h"

#include <gtest/gtest.h>

namespace qm::ui::hud {
namespace {

using textTests::Rgb;

// Draws into the canvas of the text tests and reads the picture back. The tests that make
// BannerSources all use the one lookup kept here, so it outlives each of them.
class TurnBanner : public textTests::TextCanvas {
protected:
    tunables::EmptyLookup tunables_;
};

// One frame is drawn for each case, and only whether anything shows is compared. Victory has to
// wait until more than 90 ticks have passed since the end, while defeat shows already at 40;
// outside a battle the phase counts for nothing and only the game-over flag brings up a title.
TEST_F(TurnBanner, TitlesByTheCourseOfTheBattle)
{
    const UiFont font = messageFont();
    const struct {
        const char* what;
        bool battle;
        BattlePhase phase;
        uint32_t endTicks;
        uint8_t gameOver;
        uint32_t gameOverTicks;
        bool captured;
        bool drawn;
    } cases[] = {
        {"victory waits 90 ticks", true, BattlePhase::Won, 90, 0, 0, false, false},
        {"victory at 91 ticks", true, BattlePhase::Won, 91, 0, 0, false, true},
        {"defeat", true, BattlePhase::Lost, 40, 0, 0, false, true},
        {"defeat once the game-over picture is taken", true, BattlePhase::Lost, 40, 0, 0, true, false},
        {"a scripted game over outside a battle", false, BattlePhase::Appear, 0, 1, 30, false, true},
        {"nothing outside a battle", false, BattlePhase::Won, 200, 0, 0, false, false},
        {"the heroes' turn, first seen", true, BattlePhase::Player, 0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        ::qm::testing::WorldHarness harness;
        World& world = harness.world;
        world.battle.active = c.battle ? 1 : 0;
        world.battle.phase = c.phase;
        world.battle.endTicks = c.endTicks;
        world.play.screen.gameOver = c.gameOver;
        world.play.screen.gameOverTicks = c.gameOverTicks;
        // A fresh state for each case: the heroes' turn is then the first phase seen, not a change
        // of side, and starts no banner.
        BannerState state;
        const BannerSources sources{font, tunables_, nullptr, c.captured, false};
        const textTests::Picture shown =
            draw([&] { ASSERT_TRUE(drawTurnBanner(state, renderer(), world, sources).ok()) << c.what; });
        // Anything other than black counts as drawn, so a title still at zero brightness would
        // count as absent.
        EXPECT_EQ(shown.inked().has_value(), c.drawn) << c.what;
    }
}

// Brightness grows by a thirtieth a tick after the 90 ticks of waiting: at 91 it is 1/30, at 105
// it is 15/30, and from 120 on it stays full.
TEST_F(TurnBanner, VictoryFadesInFromBlack)
{
    const UiFont font = messageFont();
    ::qm::testing::WorldHarness harness;
    World& world = harness.world;
    world.battle.active = 1;
    world.battle.phase = BattlePhase::Won;
    BannerState state;
    const BannerSources sources{font, tunables_, nullptr, false, false};
    // Sets the battle's clock, draws one frame and gives the highest green value in it. The
    // maximum is taken over the whole 640 × 480 picture, so the test need not know where the
    // letters stand.
    auto brightest = [&](uint32_t ticks) {
        world.battle.endTicks = ticks;
        const textTests::Picture shown =
            draw([&] { ASSERT_TRUE(drawTurnBanner(state, renderer(), world, sources).ok()); });
        int best = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) best = std::max(best, static_cast<int>(shown.at(x, y)[1]));
        return best;
    };
    // The fixture's letters are white: the green channel shows 174 × brightness.
    EXPECT_NEAR(brightest(91), 174.0 / 30.0, 1.5);
    // 15 of 30 ticks: 174 / 2 = 87.
    EXPECT_NEAR(brightest(105), 87.0, 1.5);
    // Far past the end of the fade the brightness must stay at its limit and not go on growing.
    EXPECT_EQ(brightest(400), 174);
}

// The frames form one sequence over a single state, so their order matters: each compares its
// phase with what the frames before it left. The first phase seen and the enemy's turn after a
// counterattack start nothing; the return to the heroes does.
TEST_F(TurnBanner, ChangeOfSideStartsTheBanner)
{
    const UiFont font = messageFont();
    ::qm::testing::WorldHarness harness;
    World& world = harness.world;
    world.battle.active = 1;
    BannerState state;
    const BannerSources sources{font, tunables_, nullptr, false, false};
    const struct {
        const char* what;
        BattlePhase phase;
        uint64_t ticks;  // passed before the frame
        bool active;
        bool drawn;
    } frames[] = {
        {"the heroes' turn", BattlePhase::Player, 1, false, false},
        {"through the counterattack", BattlePhase::Counter, 1, false, false},
        {"no banner after it", BattlePhase::Enemy, 1, false, false},
        {"back to the heroes", BattlePhase::Player, 1, true, false},
        {"it rises", BattlePhase::Player, 40, true, true},
        {"and ends", BattlePhase::Player, 400, false, false},
    };
    for (const auto& f : frames) {
        // The ticks add up and are not absolute times: the banner starts at 4, is in view at 44
        // and is over by 444.
        world.tickCounter += f.ticks;
        world.battle.phase = f.phase;
        const textTests::Picture shown =
            draw([&] { ASSERT_TRUE(drawTurnBanner(state, renderer(), world, sources).ok()) << f.what; });
        // Active and drawn are checked separately, because in the frame that starts the banner it
        // is already active while nothing can be seen yet.
        EXPECT_EQ(state.active, f.active) << f.what;
        // The text is compared only while the banner runs.
        if (f.active) {
            EXPECT_EQ(state.banner.shown(), "Player Turn") << f.what;
        }
        EXPECT_EQ(shown.inked().has_value(), f.drawn) << f.what;
    }
}

// The fade begins 60 ticks after the start and is half way at 75, 15 / 30 × 255 ≈ 128. It passes
// half again at 225 on its way out, and by 241 nothing is left. Id 2 lies past the set of two
// pictures and shows nothing.
TEST_F(TurnBanner, SignatureFadesInAndOut)
{
    // White and pure green both have a full green channel, so the one expected value serves for
    // either picture.
    TextureSet& pictures = solidSet({{40, 20, 0xFFFF}, {30, 10, 0x07E0}});
    const struct {
        uint8_t shown;
        uint32_t id;
        uint64_t ticks;  // since the start
        std::optional<int> green;
    } cases[] = {
        {1, 0, 59, std::nullopt}, {1, 0, 60, 0},  {1, 0, 75, 128}, {1, 0, 120, 255},
        {1, 0, 225, 128},         {1, 0, 241, std::nullopt},       {1, 2, 120, std::nullopt},
        {0, 0, 120, std::nullopt}, {1, 1, 120, 255},
    };
    for (const auto& c : cases) {
        ::qm::testing::WorldHarness harness;
        World& world = harness.world;
        world.play.screen.signature = c.shown;
        world.play.screen.signatureId = c.id;
        // A start other than 0 makes sure that the ticks since the start count, not the counter
        // itself.
        world.play.screen.signatureStartTick = 1000;
        world.tickCounter = 1000 + c.ticks;
        const textTests::Picture shown =
            draw([&] { ASSERT_TRUE(drawLevelTitle(pictures, renderer(), world).ok()); });
        // A green value of 0 is drawn in black and cannot be told from no picture, so tick 60 goes
        // to the other branch with the cases that draw nothing.
        if (c.green && *c.green > 0) {
            EXPECT_NEAR(shown.at(0, 445)[1], *c.green, 2) << c.ticks;
            EXPECT_EQ(shown.inked()->y, 440) << c.ticks;
        } else {
            EXPECT_EQ(shown.inked(), std::nullopt) << c.ticks << " " << int(c.id);
        }
    }
}

} // namespace
} // namespace qm::ui::hud
