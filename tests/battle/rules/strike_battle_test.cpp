// A scripted battle of three turns with real strikes: each turn the hero
// attacks the monster through the attack start, its timeline and the strike
// pipeline, then the enemies' turn passes. Played twice from the same seed,
// the battle log must come out byte for byte the same, with its "hits" lines.
#include "battle_rig.h"

#include "battle/rules/battle_steps.h"
#include "battle/rules/timeline_parts.h"
#include "battle/rules/turn_cycle.h"
#include "battle/rules/walk_start.h"
#include "crt_rand/crt_rand.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

using testing::BattleRig;

std::string playThreeTurns(uint32_t seed)
{
    BattleRig rig{{
                      "..........",
                      ".A....MM..",
                      "......MM..",
                      "..........",
                  },
                  {{'A', "hero", BattleSide::Hero}, {'M', "m1", BattleSide::Enemy}}};
    rows::PatternRow zone;
    zone.classicId = 1;
    const std::array<rows::ZoneOffset, 1> here{{{0, 0}}};
    zone.effects[0] = here;
    rows::WeaponClassRow gunClass;
    gunClass.classicId = 1;
    gunClass.rollsToHit = true;
    const std::array<rows::PatternRow, 1> zones{zone};
    const std::array<rows::WeaponClassRow, 1> classes{gunClass};
    rows::RowTables tables;
    tables.set<rows::PatternRow>(zones);
    tables.set<rows::WeaponClassRow>(classes);
    EXPECT_TRUE(rig.scene.harness.rules.publishLookup(tables).ok());

    Object& hero = *rig.fighter("hero").object;
    Object& monster = *rig.fighter("m1").object;
    rig.scene.setVar(hero, "accuracy", Value::ofInt(70));
    rig.scene.setVar(hero, "hp", Value::ofInt(40));
    rig.scene.setVar(monster, "hp", Value::ofInt(200));
    rig.scene.setVar(monster, "max_hp", Value::ofInt(200));
    rig.scene.setVar(monster, "footprint_tiles", Value::ofInt(4));
    Object* gun = rig.scene.harness.make("pistol", HostKind::Weapon);
    rig.scene.setVar(*gun, "class", Value::ofInt(1));
    rig.scene.setVar(*gun, "max_damage", Value::ofInt(12));

    battle::TimelineParts parts;
    battle::Steps steps(parts, nullptr);
    rig.world.tickServices.battle = &steps;
    crt_rand::global.seed(seed);
    const uint16_t attacker = rig.indexOf("hero");
    const auto tickUntil = [&](const auto& done) {
        for (int count = 0; count < 600 && !done(); ++count) EXPECT_TRUE(rig.tick(parts).ok());
        EXPECT_TRUE(done());
    };
    tickUntil([&] { return rig.battle.phase == BattlePhase::Player; });
    for (int turn = 0; turn < 3; ++turn) {
        const BattleFighter& target = rig.fighter("m1");
        const AttackTile aim{target.tile[0], target.tile[1], 0, 100};
        EXPECT_TRUE(battle::beginAttack(rig.battle, rig.world, parts, attacker, gun, aim).ok());
        tickUntil([&] { return rig.battle.action.kind == BattleActionKind::None; });
        EXPECT_TRUE(battle::endHeroTurn(rig.battle, rig.world).ok());
        tickUntil([&] { return rig.battle.phase == BattlePhase::Player; });
    }
    return rig.log;
}

TEST(StrikeBattle, ThreeTurnsReplayToTheSameBattleLog)
{
    const std::string first = playThreeTurns(77);
    const std::string second = playThreeTurns(77);
    EXPECT_EQ(first, second);
    // Accuracy 70 against four tiles: 82; a hero without practice fights at
    // 10 skill points, so 12 becomes 6, and the monster's back adds 4.
    EXPECT_EQ(first, "turn 0: hero hits m1 with pistol (100%, chance 82%): miss\n"
                     "turn 1: hero hits m1 with pistol (100%, chance 82%): hit\n"
                     "  m1: -10 (label 6+4), left 190\n"
                     "  hero: +17 exp\n"
                     "turn 2: hero hits m1 with pistol (100%, chance 82%): hit\n"
                     "  m1: -10 (label 6+4), left 180\n"
                     "  hero: +17 exp\n");
}

} // namespace
} // namespace qm
