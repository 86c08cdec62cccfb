// A walk that ends on a burning or gassed tile, and a turn-start sweep over
// one, set the fighter burning or gassed for the plain turns of the rows.
#include "battle_rig.h"

#include "battle/rules/turn_sweep.h"
#include "battle/rules/walk_start.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(WalkHazards, AWalkEndsInTheHazardsOfItsLastTile)
{
    testing::BattleRig rig({"A...", "...E"}, {{'A', "hero", BattleSide::Hero}, {'E', "enemy", BattleSide::Enemy}});
    battle::StandInParts parts;
    rig.battle.phase = BattlePhase::Player;
    rig.battle.enemySideActive = 1;
    rig.battle.fireMap[2] = 1;
    rig.battle.gasMap[1] = 1;  // walked over, not ended on
    const uint16_t hero = rig.indexOf("hero");
    const std::vector<battle::Tile> path{{0, 0}, {1, 0}, {2, 0}};
    ASSERT_TRUE(battle::startWalk(rig.battle, rig.world, hero, path).ok());
    for (int tick = 0; tick < 20 && rig.battle.action.kind == BattleActionKind::Walk; ++tick)
        ASSERT_TRUE(rig.tick(parts).ok());
    ASSERT_EQ(rig.battle.action.kind, BattleActionKind::None);
    EXPECT_EQ(rig.fighter("hero").burnTurns, 3);
    EXPECT_EQ(rig.fighter("hero").gasTurns, 0);
    EXPECT_NE(rig.log.find("  hero: state 1\n"), std::string::npos) << rig.log;
}

TEST(WalkHazards, TheSweepSetsItsSideAlightAndABarrelWithIt)
{
    testing::BattleRig rig({"AB.C", "...E"}, {{'A', "hero", BattleSide::Hero},
                                              {'B', "barrel", BattleSide::Neutral},
                                              {'C', "crate", BattleSide::Neutral},
                                              {'E', "enemy", BattleSide::Enemy}});
    battle::StandInParts parts;
    rig.fighter("barrel").explodable = 1;
    for (const size_t cell : {0u, 1u, 3u, 7u}) rig.battle.fireMap[cell] = 1;
    rig.battle.sweep = {.side = 0, .nextFighter = 0, .pause = 0, .delay = 0, .queuesPending = 0, .running = 1};
    for (int tick = 0; tick < 400 && rig.battle.sweep.running; ++tick) {
        ASSERT_TRUE(battle::sweepStep(rig.battle, rig.world, parts).ok());
        rig.walkActors();
    }
    EXPECT_EQ(rig.fighter("hero").burnTurns, 3);
    EXPECT_EQ(rig.fighter("barrel").removed, 1) << "caught fire and blew up";
    EXPECT_EQ(rig.fighter("crate").burnTurns, 0) << "a neutral that does not explode sits the sweep out";
    EXPECT_EQ(rig.fighter("enemy").burnTurns, 0) << "the other side's sweep is another";
    EXPECT_EQ(rig.log.substr(0, 52), "  hero: state 1\nturn 0: hero burning/poisoned: 15\n  ") << rig.log;
}

} // namespace
} // namespace qm
