// Experience granted from a strike, the level-ups it brings, and weapon
// skill practice.
#include "fighter_rig.h"

#include "combat/strike/experience.h"
#include "rules/rows/game_constant.h"
#include "rules/rows/row_tables.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::FighterRig;

// The hook bodies are built to be counted. OnLevelUp adds 1 to calmness and OnSkillUp adds 100, so
// one number tells which hook ran and how often, and luck keeps the level passed last. Stingy
// answers with a negative amount and Doubles with a larger one, to try the ExperienceGain hook in
// both directions.
constexpr std::string_view kExperienceProject = R"(
component Stingy for fighter { fn ExperienceGain(amount) { return -7; } }
component Doubles for fighter { fn ExperienceGain(amount) { return amount * 2; } }
component Cheers for fighter { fn OnLevelUp(level) { calmness += 1; luck = level; } }
component Trained for fighter { fn OnSkillUp(weapon, level) { calmness += 100; luck = level; } }
hero h_ann { experience = 0; level = 1; attach Cheers(); attach Trained(); }
hero h_bob { experience = 0; level = 1; attach Stingy(); }
hero h_cat { experience = 0; level = 1; attach Doubles(); }
fighter f_orc { experience = 0; }
weapon w_bow { classic_id = 7; bonus_experience = 3; }
weapon w_sword { classic_id = 9; }
)";

// Tests put the pending amount into strikeExperience, call gainExperience and then look at the
// hero's variables, the log and the shown texts. A test that needs thresholds fills levels and
// values and calls publish first.
class Experience : public ::testing::Test {
protected:
    FighterRig rig{kExperienceProject};
    std::vector<rows::ExpLevelRow> levels;
    std::vector<rows::ValueRow> values;

    // ExpLevel and Value rows become the lookup tables.
    void publish()
    {
        rows::RowTables tables;
        // The list holds a bare pointer and a count, so the vector must be complete by now;
        // growing it later could move its rows. An empty vector gives a list of no rows.
        tables.lists[static_cast<size_t>(rows::ExpLevelRow::kSlot)] = {
            reinterpret_cast<const std::byte*>(levels.data()), static_cast<uint32_t>(levels.size())};
        tables.lists[static_cast<size_t>(rows::ValueRow::kSlot)] = {
            reinterpret_cast<const std::byte*>(values.data()), static_cast<uint32_t>(values.size())};
        // A failed assertion here ends publish, not the test that called it.
        ASSERT_TRUE(rig.blocks.rules.publishLookup(tables).ok());
    }

    static rows::ExpLevelRow level(int32_t number, int32_t exp)
    {
        rows::ExpLevelRow row;
        row.level = number;
        row.exp = exp;
        return row;
    }
};

// The bow's bonus of 3 needs a pending amount to be added to: with nothing pending the result is
// false, and neither the variable nor the log changes.
TEST_F(Experience, NothingPendingGrantsNothing)
{
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    const Result<bool> had = battle::gainExperience(rig.battle, rig.world, ann, rig.object("weapon w_bow"), false);
    ASSERT_TRUE(had.ok());
    EXPECT_FALSE(*had);
    EXPECT_TRUE(rig.takeLines().empty());
    EXPECT_EQ(rig.log, "");
    EXPECT_EQ(rig.var(ann, "experience"), "0");
}

TEST_F(Experience, GrantsThePendingAmountWithTheWeaponsBonus)
{
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    rig.battle.fighters[ann].strikeExperience = 10;
    const Result<bool> had = battle::gainExperience(rig.battle, rig.world, ann, rig.object("weapon w_bow"), false);
    ASSERT_TRUE(had.ok());
    EXPECT_TRUE(*had);
    EXPECT_EQ(rig.var(ann, "experience"), "13");
    EXPECT_EQ(rig.battle.fighters[ann].battleExperience, 13);
    EXPECT_EQ(rig.battle.fighters[ann].strikeExperience, 0);
    EXPECT_EQ(rig.takeLog(), "  h_ann: +13 exp\n");
    EXPECT_EQ(rig.takeLines(), (std::vector<std::string>{"h_ann shows 13 exp as 3"}));

    // Held back (a miss): the sum is kept, nothing granted.
    rig.battle.fighters[ann].strikeExperience = 4;
    // The bonus is added even when the grant is held back: 4 and 3 stay pending as 7. The result
    // is true because something was pending, not because anything was granted.
    EXPECT_TRUE(*battle::gainExperience(rig.battle, rig.world, ann, rig.object("weapon w_bow"), true));
    EXPECT_EQ(rig.battle.fighters[ann].strikeExperience, 7);
    EXPECT_EQ(rig.var(ann, "experience"), "13");
    EXPECT_TRUE(rig.takeLines().empty());

    // Not a hero: reported, never granted.
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {1, 0});
    rig.battle.fighters[orc].strikeExperience = 5;
    EXPECT_TRUE(*battle::gainExperience(rig.battle, rig.world, orc, nullptr, false));
    EXPECT_EQ(rig.var(orc, "experience"), "0");
    EXPECT_EQ(rig.battle.fighters[orc].strikeExperience, 5);
}

TEST_F(Experience, TheHookChangesTheAmountButNeverTakesAway)
{
    const uint16_t bob = rig.add("hero h_bob", BattleSide::Hero, {0, 0});
    const uint16_t cat = rig.add("hero h_cat", BattleSide::Hero, {1, 0});
    rig.battle.fighters[bob].strikeExperience = 10;
    rig.battle.fighters[cat].strikeExperience = 10;
    ASSERT_TRUE(battle::gainExperience(rig.battle, rig.world, bob, nullptr, false).ok());
    EXPECT_EQ(rig.var(bob, "experience"), "0");
    EXPECT_EQ(rig.battle.fighters[bob].strikeExperience, 0);
    // The log keeps the hook's raw answer of -7, while the grant is raised to 0. The pending 10 is
    // used up all the same.
    EXPECT_EQ(rig.takeLog(), "  ExperienceGain h_bob: 10 -> -7\n  h_bob: +0 exp\n");
    EXPECT_EQ(rig.takeLines(), (std::vector<std::string>{"h_bob shows 0 exp as 3"}));
    ASSERT_TRUE(battle::gainExperience(rig.battle, rig.world, cat, nullptr, false).ok());
    EXPECT_EQ(rig.var(cat, "experience"), "20");
}

TEST_F(Experience, LevelsRiseByTheThresholdsWithOneTextAndOneHook)
{
    // Each row gives the experience that has to be exceeded to leave its level. A hero with 35
    // passes 10, 20 and 30 but not 40, and ends at level 4 with 3 times 5 points. The highest row
    // ends the climb, so 900 also stops at 4.
    levels = {level(1, 10), level(2, 20), level(3, 30), level(4, 40)};
    publish();
    const struct {
        std::string_view name;
        int32_t before, gain;
        std::string_view level;
        int32_t points;
        std::string_view log;
    } cases[] = {
        {"equal to the threshold", 0, 10, "1", 0, "  h_ann: +10 exp\n"},
        {"one above", 0, 11, "2", 5, "  h_ann: +11 exp\n  h_ann: level 2, points 5\n"},
        {"three thresholds at once", 0, 35, "4", 15, "  h_ann: +35 exp\n  h_ann: level 4, points 15\n"},
        {"the highest level stops", 0, 900, "4", 15, "  h_ann: +900 exp\n  h_ann: level 4, points 15\n"},
    };
    for (const auto& c : cases) {
        // Each case gets its own rig, since level, points and experience would otherwise add up.
        // The rules belong to the rig as well, so the thresholds have to be published again.
        FighterRig fresh{kExperienceProject};
        rows::RowTables tables;
        tables.lists[static_cast<size_t>(rows::ExpLevelRow::kSlot)] = {
            reinterpret_cast<const std::byte*>(levels.data()), static_cast<uint32_t>(levels.size())};
        ASSERT_TRUE(fresh.blocks.rules.publishLookup(tables).ok());
        const uint16_t ann = fresh.add("hero h_ann", BattleSide::Hero, {0, 0});
        fresh.battle.fighters[ann].strikeExperience = c.gain;
        ASSERT_TRUE(battle::gainExperience(fresh.battle, fresh.world, ann, nullptr, false).ok()) << c.name;
        EXPECT_EQ(fresh.var(ann, "level"), c.level) << c.name;
        EXPECT_EQ(fresh.objectOf(ann).host->levelPoints, c.points) << c.name;
        EXPECT_EQ(fresh.log, c.log) << c.name;
        const std::vector<std::string> lines = fresh.takeLines();
        const auto levelTexts = std::count(lines.begin(), lines.end(), "h_ann shows Level up as 4");
        EXPECT_EQ(levelTexts, c.points > 0 ? 1 : 0) << c.name;
        // Hero.OnLevelUp once, with the final level.
        EXPECT_EQ(fresh.var(ann, "calmness"), c.points > 0 ? "1" : "0") << c.name;
        if (c.points > 0) {
            EXPECT_EQ(fresh.var(ann, "luck"), c.level) << c.name;
        }
    }
}

TEST_F(Experience, LevelPointsComeFromTheValueRowAndAddUp)
{
    // One point of experience exceeds the 0 of level 1 and the 0 assumed for level 2, and the
    // climb ends at 3. Two levels at 2 points each, added to the 1 already there, make 5.
    levels = {level(1, 0), level(3, 0)};
    values = {{.name = static_cast<uint8_t>(rows::GameConstant::LevelPoints), .value = 2}};
    publish();
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    rig.objectOf(ann).host->levelPoints = 1;
    rig.battle.fighters[ann].strikeExperience = 1;
    ASSERT_TRUE(battle::gainExperience(rig.battle, rig.world, ann, nullptr, false).ok());
    // Level 2 has no row: threshold 0, crossed on the way to the highest.
    EXPECT_EQ(rig.var(ann, "level"), "3");
    EXPECT_EQ(rig.objectOf(ann).host->levelPoints, 5);
    EXPECT_EQ(rig.log, "  h_ann: +1 exp\n  h_ann: level 3, points 5\n");
}

TEST_F(Experience, AFarOffLevelWithoutRowsClimbsAtOnce)
{
    levels = {level(1, 100)};
    publish();
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    rig.blocks.world.battle.fighters[ann].strikeExperience = 1;
    VarSlot* slot = rig.objectOf(ann).varById(*names::intern("level"));
    ASSERT_NE(slot, nullptr);
    // From -2000000000 up to 1 is 2000000001 levels. At 5 points each that is 10000000005, which
    // 32 bits keep as 1410065413. Climbing one level at a time would take two billion rounds.
    slot->value = Value::ofInt(-2000000000);
    ASSERT_TRUE(battle::gainExperience(rig.battle, rig.world, ann, nullptr, false).ok());
    EXPECT_EQ(rig.var(ann, "level"), "1");
    // 2e9 + 1 levels at 5 points each, kept to 32 bits.
    EXPECT_EQ(rig.objectOf(ann).host->levelPoints, static_cast<int32_t>(static_cast<uint32_t>(10000000005ull)));
}

TEST_F(Experience, AFloatExperienceStaysAFloat)
{
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    VarSlot* slot = rig.objectOf(ann).varById(*names::intern("experience"));
    ASSERT_NE(slot, nullptr);
    // Value and kind are changed together, so the variable is a float in both. 2.5 and 4 give 6.0
    // and not 6.5: the fraction is dropped, but the result is still stored as a float.
    slot->value = Value::ofFloat(2.5f);
    slot->kind = TypeKind::Float;
    rig.battle.fighters[ann].strikeExperience = 4;
    ASSERT_TRUE(battle::gainExperience(rig.battle, rig.world, ann, nullptr, false).ok());
    EXPECT_TRUE(slot->value.isFloat());
    EXPECT_EQ(slot->value.toFloat(), 6.0f);
}

TEST_F(Experience, SkillPracticeRisesAtTheThresholds)
{
    // Each skill is a classic id, a level and a practice count. A use adds 1, and the level rises
    // when the count reaches the threshold, 2 at level 1 and 6 at level 3; reaching is enough,
    // while experience has to exceed its threshold. The count is kept after a rise, and an entry
    // at level 0 stays untouched at 50.
    const struct {
        std::string_view name;
        std::vector<WeaponSkill> before;
        WeaponSkill after;
        bool rose;
    } cases[] = {
        {"a first practice appends level 1", {}, {7, 1, 1}, false},
        {"level 1 with count 1 reaches 2", {{7, 1, 1}}, {7, 2, 2}, true},
        {"level 3 needs 6", {{9, 5, 0}, {7, 3, 4}}, {7, 3, 5}, false},
        {"level 10 needs a million", {{7, 10, 999998}}, {7, 10, 999999}, false},
        {"level 10 reaches it", {{7, 10, 999999}}, {7, 11, 1000000}, true},
        {"level 0 never rises", {{7, 0, 50}}, {7, 0, 50}, false},
        {"the first entry of the id counts", {{7, 1, 1}, {7, 5, 0}}, {7, 2, 2}, true},
    };
    for (const auto& c : cases) {
        FighterRig fresh{kExperienceProject};
        const uint16_t ann = fresh.add("hero h_ann", BattleSide::Hero, {0, 0});
        Object& hero = fresh.objectOf(ann);
        for (const WeaponSkill& skill : c.before)
            ASSERT_TRUE(hero.host->weaponSkills.push(fresh.world.runtime.worldArena(), skill).ok());
        Object* bow = fresh.object("weapon w_bow");
        ASSERT_TRUE(battle::practiceSkill(fresh.world, hero, *bow).ok()) << c.name;
        // Looked up after the call, because a first practice creates the entry. Taking the first
        // match follows the rule that the last case tests.
        const WeaponSkill* found = nullptr;
        for (const WeaponSkill& skill : hero.host->weaponSkills)
            if (skill.classicId == 7 && !found) found = &skill;
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->level, c.after.level) << c.name;
        EXPECT_EQ(found->practice, c.after.practice) << c.name;
        const std::vector<std::string> lines = fresh.takeLines();
        EXPECT_EQ(lines.size(), c.rose ? 1u : 0u) << c.name;
        if (c.rose) {
            EXPECT_EQ(lines.front(), "h_ann shows Weapon skill increased as 6") << c.name;
            // Exactly 100 means that OnSkillUp ran once and OnLevelUp did not run.
            EXPECT_EQ(fresh.var(ann, "calmness"), "100") << c.name;
            EXPECT_EQ(fresh.var(ann, "luck"), std::to_string(c.after.level)) << c.name;
        }
    }
}

} // namespace
} // namespace qm
