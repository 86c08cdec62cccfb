// The tail of the enemies' turn: the lingering effects over gas that has
// cleared, and newcomers taken into the battle.
#include "battle/rules/turn_cycle.h"
#include "battle_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::BattleRig;

// Asks the battle's test about fixed points and notes the answers.
class AskedLingering final : public LingeringEffects {
public:
    std::vector<std::array<float, 3>> points;
    std::string answers;  // one letter a point: c cleared, g still over gas

    void renew(World&, const PointTest& cleared) override
    {
        for (const std::array<float, 3>& point : points) answers += cleared(point) ? 'c' : 'g';
        answers += ';';
    }
};

// A fighter scan that brings in `newcomers` fighters.
class Newcomers final : public battle::StandInParts {
public:
    uint32_t newcomers = 0;
    Result<uint32_t> scanFighters(BattleState&, World&) override { return newcomers; }
};

TEST(EnemyTurnEnd, LingeringEffectsOverClearedGasCountAgain)
{
    BattleRig rig{{"A...", "...."}, {{'A', "hero", BattleSide::Hero}}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AskedLingering lingering;
    lingering.points = {{1.5f, 0.5f, 0.0f},  {2.5f, 0.5f, 0.0f}, {0.5f, 1.5f, 0.0f},
                        {-3.0f, 0.5f, 0.0f}, {4.0f, 0.5f, 0.0f}, {nan, 0.5f, 0.0f}};
    rig.world.services.lingering = &lingering;
    rig.battle.gasMap[1] = 2;  // still gas after this turn's end
    rig.battle.gasMap[2] = 1;  // clears at this turn's end
    Newcomers parts;
    ASSERT_TRUE(battle::endEnemyTurn(rig.battle, rig.world, parts).ok());
    EXPECT_EQ(lingering.answers, "gccccc;");

    // A turned grid: tile (1, 0) of a grid turned a quarter lies at x -0.5, y 1.5.
    rig.world.geometry.grid->rotation = std::numbers::pi_v<float> / 2.0f;
    rig.battle.gasMap.assign(rig.battle.gasMap.size(), 0);
    rig.battle.gasMap[1] = 2;
    lingering.answers.clear();
    lingering.points = {{-0.5f, 1.5f, 0.0f}, {1.5f, 0.5f, 0.0f}};
    ASSERT_TRUE(battle::endEnemyTurn(rig.battle, rig.world, parts).ok());
    EXPECT_EQ(lingering.answers, "gc;");

    rig.world.geometry.grid.reset();
    lingering.answers.clear();
    ASSERT_TRUE(battle::endEnemyTurn(rig.battle, rig.world, parts).ok());
    EXPECT_EQ(lingering.answers, "cc;") << "no placed grid: no point is over gas";
}

TEST(EnemyTurnEnd, NewcomersAppearFirstAndKeepTheEnemiesSideActive)
{
    struct Case {
        const char* name;
        bool started;
        bool staging;
        uint32_t newcomers;
        BattlePhase phase;
        bool sweep;
        uint8_t enemySideActive;
    };
    const Case cases[] = {
        {"newcomers in a battle under way", true, false, 2, BattlePhase::Appear, false, 1},
        {"newcomers on the staging screen", false, true, 1, BattlePhase::Appear, false, 1},
        {"newcomers before the battle began", false, false, 1, BattlePhase::Appear, false, 0},
        {"nobody new", true, false, 0, BattlePhase::Enemy, true, 0},
    };
    for (const Case& c : cases) {
        BattleRig rig{{"A.E"}, {{'A', "hero", BattleSide::Hero}, {'E', "enemy", BattleSide::Enemy}}};
        rig.battle.phase = BattlePhase::Enemy;
        rig.battle.appearHooksRaised = c.started ? 1 : 0;
        rig.battle.staging = {uint8_t(c.staging ? 1 : 0), uint8_t(c.staging ? 1 : 0)};
        rig.battle.enemySideActive = 0;
        Newcomers parts;
        parts.newcomers = c.newcomers;
        ASSERT_TRUE(battle::endEnemyTurn(rig.battle, rig.world, parts).ok()) << c.name;
        EXPECT_EQ(rig.battle.phase, c.phase) << c.name;
        EXPECT_EQ(rig.battle.sweep.running, c.sweep ? 1 : 0) << c.name;
        EXPECT_EQ(rig.battle.enemySideActive, c.enemySideActive) << c.name;
    }
}

} // namespace
} // namespace qm
