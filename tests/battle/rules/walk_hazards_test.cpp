// A walk that ends on a burning or gassed tile sets its fighter burning or
// gassed for the plain turns of the rows.
#include "battle_rig.h"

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

} // namespace
} // namespace qm
