// Health taken in battle: the floating number with its bonus, the death
// veto, rage, godmode, death with its events and counts.
#include "fighter_rig.h"

#include "combat/strike/fighter_damage.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::FighterRig;

// The hooks leave their trace in calmness: OnDeath adds 10 and OnAllyDeath adds 1, so one variable
// tells which of them ran and how often. f_rager starts one point short of its max_rage, and
// f_spared and f_doomed have 5 health, so a blow of 7 would kill either.
constexpr std::string_view kDamageProject = R"(
component Spared for fighter { fn CanDie(killer) { return false; } }
component Doomed for fighter { fn CanDie(killer) { return true; } }
component Mourner for fighter { fn OnAllyDeath(dead, killer) { calmness += 1; } }
component Dying for fighter { fn OnDeath(killer) { calmness += 10; } }
fighter f_plain { hp = 20; max_hp = 20; }
fighter f_rager { hp = 20; rage = 2; max_rage = 3; }
fighter f_spared { hp = 5; max_rage = 3; attach Spared(); }
fighter f_doomed { hp = 5; attach Doomed(); }
fighter f_mourner { hp = 10; attach Mourner(); }
fighter f_dying { hp = 3; attach Dying(); }
battle b_level { enemies_killed = 0; }
)";

class DealDamage : public ::testing::Test {
protected:
    FighterRig rig{kDamageProject};
};

// The amount is the whole loss and already holds the bonus; the text shows the amount less the
// bonus, then the bonus. So 8 with 4 floats as 4+4 and takes 8 of 20, leaving 12, while 3 with 5
// floats as -2+5 and takes 3. With INT32_MIN and 1 the first part is -2147483649, one below the
// 32-bit range, so the subtraction needs a wider type.
TEST_F(DealDamage, FloatsTheAmountWithItsBonusApart)
{
    const struct {
        int32_t amount, bonus;
        std::string_view text, hp;
    } cases[] = {
        {8, 4, "f_plain shows 4+4 as 0", "12"},
        {8, 0, "f_plain shows 8 as 0", "12"},
        {3, 5, "f_plain shows -2+5 as 0", "17"},
        // A hook's negative answer floats as it is and heals nothing.
        {-5, 0, "f_plain shows -5 as 0", "20"},
        {0, 0, "f_plain shows 0 as 0", "20"},
        // The extreme amounts keep their sign and fit the text.
        {INT32_MIN, 1, "f_plain shows -2147483649+1 as 0", "20"},
    };
    for (const auto& c : cases) {
        // Each case needs a fighter at full health, so it builds its own rig; in the fixture's rig
        // the losses would add up.
        FighterRig fresh{kDamageProject};
        const uint16_t plain = fresh.add("fighter f_plain", BattleSide::Enemy, {0, 0});
        ASSERT_TRUE(battle::dealDamage(fresh.battle, fresh.world, plain, c.amount, c.bonus).ok());
        const std::vector<std::string> lines = fresh.takeLines();
        ASSERT_FALSE(lines.empty()) << c.text;
        // Only the first line is compared, because a blow that takes health adds an animation line
        // after the text.
        EXPECT_EQ(lines.front(), c.text);
        EXPECT_EQ(fresh.var(plain, "hp"), c.hp) << c.text;
        if (c.amount <= 0) {
            EXPECT_EQ(fresh.log, "") << c.text;
        }
    }
}

TEST_F(DealDamage, LogsTheBlowAndFlinches)
{
    const uint16_t plain = rig.add("fighter f_plain", BattleSide::Enemy, {0, 0});
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, plain, 8, 4).ok());
    // The log gives the whole amount after the minus and the split only in the label, so 20 - 8 =
    // 12 can be checked from the line alone.
    EXPECT_EQ(rig.takeLog(), "  f_plain: -8 (label 4+4), left 12\n");
    EXPECT_EQ(rig.takeLines(), (std::vector<std::string>{"f_plain shows 4+4 as 0", "f_plain plays hit"}));
    EXPECT_EQ(rig.objectOf(plain).host->hitMark, 1);
}

// A blow of 7 on 5 health would leave -2; the veto raises that to 1. The log still reports the
// full 7, not the 4 really lost, and the hook's answer is logged before the blow because it
// decides what is left.
TEST_F(DealDamage, ADeathVetoKeepsOneHealthAndStillCountsRage)
{
    const uint16_t spared = rig.add("fighter f_spared", BattleSide::Enemy, {0, 0});
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, spared, 7, 0).ok());
    EXPECT_EQ(rig.var(spared, "hp"), "1");
    EXPECT_EQ(rig.var(spared, "rage"), "1");
    EXPECT_EQ(rig.takeLog(), "  f_spared: CanDie false\n  f_spared: -7 (label 7), left 1\n");
    EXPECT_EQ(rig.battle.fighters[spared].removed, 0);

    // A true answer lets it die.
    const uint16_t doomed = rig.add("fighter f_doomed", BattleSide::Enemy, {1, 0});
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, doomed, 7, 0).ok());
    EXPECT_EQ(rig.var(doomed, "hp"), "-2");
    EXPECT_EQ(rig.battle.fighters[doomed].removed, 1);
}

TEST_F(DealDamage, RageFillsToEnragedAndStartsAgain)
{
    const uint16_t rager = rig.add("fighter f_rager", BattleSide::Enemy, {0, 0});
    // Rage goes from 2 to 3, which reaches max_rage: the fighter gets one enraged turn and its
    // rage drops back to 0 within the same blow.
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, rager, 1, 0).ok());
    EXPECT_EQ(rig.battle.fighters[rager].rageTurns, 1);
    EXPECT_EQ(rig.var(rager, "rage"), "0");
    // Without max_rage nothing rages.
    const uint16_t plain = rig.add("fighter f_plain", BattleSide::Enemy, {1, 0});
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, plain, 1, 0).ok());
    EXPECT_EQ(rig.battle.fighters[plain].rageTurns, 0);
    EXPECT_EQ(rig.var(plain, "rage"), "0");
}

TEST_F(DealDamage, GodmodeSparesHeroesOnly)
{
    // The hero is an f_rager on purpose: a single counted blow would empty its rage, so a rage
    // still at 2 proves that godmode skips the rage as well as the health. The text floats all the
    // same, but no hit animation follows.
    const uint16_t hero = rig.add("fighter f_rager", BattleSide::Hero, {0, 0});
    const uint16_t enemy = rig.add("fighter f_plain", BattleSide::Enemy, {1, 0});
    rig.world.console.godmode = 1;
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, hero, 5, 0).ok());
    EXPECT_EQ(rig.var(hero, "hp"), "20");
    EXPECT_EQ(rig.var(hero, "rage"), "2");
    EXPECT_EQ(rig.takeLines(), (std::vector<std::string>{"f_rager shows 5 as 0"}));
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, enemy, 5, 0).ok());
    EXPECT_EQ(rig.var(enemy, "hp"), "15");
}

TEST_F(DealDamage, AnEnemysDeathFreesItsSquareAndTellsItsSide)
{
    rig.world.currentLevel = rig.object("battle b_level");
    const uint16_t killer = rig.add("fighter f_plain", BattleSide::Hero, {0, 0});
    // A footprint of 2 covers columns 2 and 3 of both rows, which is why four cells have to be
    // free after the death.
    const uint16_t dying = rig.add("fighter f_dying", BattleSide::Enemy, {2, 0}, 2);
    const uint16_t mourner = rig.add("fighter f_mourner", BattleSide::Enemy, {4, 0});
    const uint16_t gone = rig.add("fighter f_mourner", BattleSide::Enemy, {5, 0});
    const uint16_t heroMourner = rig.add("fighter f_mourner", BattleSide::Hero, {6, 0});
    // Three mourners are set against each other: only the one that is on the dead fighter's side
    // and still on the field may hear of the death.
    rig.battle.fighters[gone].removed = 1;
    rig.battle.fighters[dying].lastAttacker = static_cast<int16_t>(killer);
    rig.battle.fighters[dying].hasLastAttacker = 1;
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, dying, 9, 0).ok());

    EXPECT_EQ(rig.battle.fighters[dying].removed, 1);
    // Occupancy is stored row by row, so with 8 columns the cell {3, 1} is entry 1 * 8 + 3 = 11.
    for (const std::array<int32_t, 2> cell : {std::array{2, 0}, {3, 0}, {2, 1}, {3, 1}})
        EXPECT_EQ(rig.battle.occupancy[size_t(cell[1]) * rig.battle.columns + size_t(cell[0])], kNoFighter);
    EXPECT_EQ(rig.var(dying, "calmness"), "10");
    EXPECT_EQ(rig.var(mourner, "calmness"), "1");
    EXPECT_EQ(rig.var(gone, "calmness"), "0");
    EXPECT_EQ(rig.var(heroMourner, "calmness"), "0");
    EXPECT_EQ(testing::BlockWorld::var(*rig.world.currentLevel, "enemies_killed"), "1");
    EXPECT_EQ(rig.objectOf(dying).host->deathMark, 1);
    EXPECT_EQ(rig.takeLog(), "  f_dying: -9 (label 9), left -6\n  f_dying dies\n");
    const std::vector<std::string> lines = rig.takeLines();
    // A deadly blow plays the death animation in place of the hit one, so there are two lines and
    // not three.
    EXPECT_EQ(lines, (std::vector<std::string>{"f_dying shows 9 as 0", "f_dying plays death"}));

    // A hero's death is not counted.
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, killer, 50, 0).ok());
    EXPECT_EQ(rig.battle.fighters[killer].removed, 1);
    EXPECT_EQ(testing::BlockWorld::var(*rig.world.currentLevel, "enemies_killed"), "1");
}

// Unlike godmode, which still floats the number, a neutral side stops the blow before any text,
// log line or animation.
TEST_F(DealDamage, ANeutralFighterTakesNoHealth)
{
    const uint16_t box = rig.add("fighter f_plain", BattleSide::Neutral, {0, 0});
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, box, 9, 0).ok());
    EXPECT_EQ(rig.var(box, "hp"), "20");
    EXPECT_TRUE(rig.takeLines().empty());
    EXPECT_EQ(rig.log, "");
}

TEST_F(DealDamage, LogNamesShowTheirControlBytes)
{
    const uint16_t plain = rig.add("fighter f_plain", BattleSide::Enemy, {0, 0});
    // The name is changed only after the fighter has been made from its block. The literal holds
    // four characters, as the x after \x01 is no hex digit and ends the escape. Written raw, the
    // newline would split one log entry in two.
    rig.objectOf(plain).name = "f\n\x01x";
    ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, plain, 2, 0).ok());
    EXPECT_EQ(rig.log, "  f\\x0A\\x01x: -2 (label 2), left 18\n");
}

} // namespace
} // namespace qm
