// Landed balls: the turns they wait from the weapon's own or the global
// "attack_ball_exp", the carried value handed to earlier balls of the same
// weapon, the order keys and the log line; and the explosion shown at a tile.
#include "combat/blast/blast_scene.h"

#include "combat/blast/ball_strikes.h"
#include "combat/blast/blast_effects.h"
#include "rules/rows/row_types.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlastScene;

TEST(BallStrikes, TheWaitComesFromTheWeaponsOverrideElseTheGlobalTunable)
{
    struct Row {
        const char* name;
        std::optional<rows::SettingRow> own;
        std::optional<tunables::Value> global;
        int32_t turns;
    };
    // The other overrides are copies of this one; 77 is the classic_id the weapon gets below. The
    // float and colour copies reset intValue so that only their own kind of value is set.
    rows::SettingRow minusFive;
    minusFive.name = "attack_ball_exp";
    minusFive.weapon = {"", 77};
    minusFive.intValue = -5;
    rows::SettingRow floatOne = minusFive;
    floatOne.intValue.reset();
    floatOne.floatValue = 1.9f;
    rows::SettingRow colour = minusFive;
    colour.intValue.reset();
    colour.rgba = tunables::Rgb{1, 2, 3};
    rows::SettingRow otherWeapon = minusFive;
    otherWeapon.weapon = {"", 78};
    // The two colour rows differ: an own colour falls through to the global 2 and gives 5, whereas
    // a global colour is taken as 0 and gives 3.
    const Row table[] = {
        {"none anywhere", std::nullopt, std::nullopt, 3},
        {"the weapon's own -5", minusFive, tunables::Value::ofInt(4), 2},
        {"a float override is truncated", floatOne, std::nullopt, 4},
        {"a colour override counts as unset", colour, tunables::Value::ofInt(2), 5},
        {"another weapon's override", otherWeapon, std::nullopt, 3},
        {"a global float", std::nullopt, tunables::Value::ofFloat(2.7f), 5},
        {"a global colour reads 0", std::nullopt, tunables::Value::ofColour(9, 9, 9), 3},
    };
    for (const Row& row : table) {
        // A fresh scene per row keeps one row's tunable and queued ball out of the next; the check
        // for exactly one strike relies on it.
        BlastScene blast;
        std::vector<rows::SettingRow> settings;
        if (row.own) settings.push_back(*row.own);
        rows::RowTables tables;
        tables.set<rows::SettingRow>(settings);
        ASSERT_TRUE(blast.scene.harness.rules.publishLookup(tables).ok());
        if (row.global) {
            ASSERT_TRUE(blast.scene.harness.rules.tunables().put("attack_ball_exp", *row.global).ok());
        }
        Object* weapon = blast.weapon("orb", 77);
        const battle::BallLanding landing{.weapon = weapon, .aim = {2, 1, 0, 100}};
        ASSERT_TRUE(battle::queueBallStrike(blast.battle, blast.world, landing).ok()) << row.name;
        ASSERT_EQ(blast.battle.queuedStrikes.size(), 1u);
        EXPECT_EQ(blast.battle.queuedStrikes[0].turns, row.turns) << row.name;
    }
    // At -1 the sum 3 - 1 just meets the floor, and the lowest int must end on the same 2.
    EXPECT_EQ(battle::ballTurns(-1), 2);
    EXPECT_EQ(battle::ballTurns(INT32_MIN), 2);
}

TEST(BallStrikes, ASecondBallHandsItsValueToTheFirstAndBothKeepTheirTiles)
{
    BlastScene blast;
    blast.battle.turn = 4;
    const uint16_t hero = blast.hero("Ra\x07", 0, 0);
    Object* orb = blast.weapon("orb", 77);
    Object* other = blast.weapon("spark", 78);
    // Keys count up from here, so the three balls get 11, 12 and 13 and the counter ends at 13.
    blast.battle.timedObjectKey = 10;
    ASSERT_TRUE(battle::queueBallStrike(blast.battle, blast.world,
                                        {.weapon = orb, .effectId = 3, .aim = {2, 1, 1, 80}, .carried = {.damage = 5}, .attacker = hero})
                    .ok());
    ASSERT_TRUE(battle::queueBallStrike(blast.battle, blast.world,
                                        {.weapon = other, .effectId = 4, .aim = {1, 1, 0, 100}, .carried = {.damage = 6}, .attacker = hero})
                    .ok());
    // The first ball is put part-way through its wait, so a later ball that restarted its
    // countdown would show: turns must still be 1, not 3.
    blast.battle.queuedStrikes[0].turns = 1;
    blast.battle.queuedStrikes[0].started = 1;
    ASSERT_TRUE(battle::queueBallStrike(blast.battle, blast.world,
                                        {.weapon = orb, .effectId = 5, .aim = {3, 2, 0, 50}, .carried = {.damage = 9}, .attacker = hero})
                    .ok());
    ASSERT_EQ(blast.battle.queuedStrikes.size(), 3u);
    const QueuedStrike& first = blast.battle.queuedStrikes[0];
    EXPECT_EQ(first.carried.damage, 9);
    EXPECT_EQ(first.aim, (AttackTile{2, 1, 1, 80}));
    EXPECT_EQ(first.turns, 1);
    EXPECT_EQ(first.orderKey, 11u);
    EXPECT_EQ(blast.battle.queuedStrikes[1].carried.damage, 6) << "another weapon's ball keeps its own";
    const QueuedStrike& third = blast.battle.queuedStrikes[2];
    EXPECT_EQ(third.orderKey, 13u);
    EXPECT_EQ(third.turns, 3);
    EXPECT_EQ(third.effectId, 5);
    EXPECT_EQ(third.started, 0);
    EXPECT_EQ(blast.battle.timedObjectKey, 13u);
    // Each line is written when its ball is queued, so the first says 3 although its turns were
    // set to 1 afterwards. The control byte in the name is logged as a visible escape of four
    // characters.
    EXPECT_EQ(blast.log, "turn 4: ball of Ra\\x07 lies at 2,1, countdown 3\n"
                         "turn 4: ball of Ra\\x07 lies at 1,1, countdown 3\n"
                         "turn 4: ball of Ra\\x07 lies at 3,2, countdown 3\n");
}

TEST(BallStrikes, AnExplosionShowsAtTheTilesCentreRaisedOnlyWhereTheGridIsPlaced)
{
    BlastScene blast;
    blast.world.geometry.grid->centerX = 10.0f;
    blast.world.geometry.grid->centerZ = 4.0f;
    blast.world.geometry.grid->xSize = 2.0f;
    blast.world.currentLevel = blast.scene.actor("level", {{"actor_scale", Value::ofFloat(0.5f)}});
    ASSERT_TRUE(blast.scene.harness.rules.tunables().put("attack_grenade_exp", tunables::Value::ofInt(100)).ok());
    battle::explosionAt(blast.world, {3, 1});
    ASSERT_EQ(blast.blasts.points.size(), 1u);
    // The numbers keep the terms apart: x is 10 + 3.5 × 2 = 17, y is 1.5 × 1 = 1.5, and z is 4
    // plus the tunable 100 times the level's scale 0.5, which is 54.
    EXPECT_FLOAT_EQ(blast.blasts.points[0][0], 17.0f);
    EXPECT_FLOAT_EQ(blast.blasts.points[0][1], 1.5f);
    EXPECT_FLOAT_EQ(blast.blasts.points[0][2], 54.0f);
    ASSERT_EQ(blast.world.sound.sounds.size(), 1u);
    EXPECT_EQ(blast.world.sound.sounds[0].positional, 1);

    // The counts below stay at 1 from the explosion above, so this half must run after it.
    blast.world.geometry.grid.reset();
    battle::explosionAt(blast.world, {3, 1});
    EXPECT_EQ(blast.blasts.points.size(), 1u) << "no placement, no effect";
    EXPECT_EQ(blast.world.sound.sounds.size(), 1u) << "and no sound";
}

} // namespace
} // namespace qm
