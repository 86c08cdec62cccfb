// What follows a strike's damage: the attacker's hook, blood, pending
// experience and the kill bonus with its record, the weapon's states and
// the counter-attack roll.
#include "fighter_rig.h"

#include "combat/strike/fighter_damage.h"
#include "crt_rand/crt_rand.h"
#include "rules/rows/row_tables.h"
#include "script/traits/traits.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::FighterRig;

// Sword and axe are in a hero's hand through owner and place = 11; claw, zap and flint have no
// owner, so they can only be the weapon of a strike. Each hook leaves a number to check:
// KillReward adds 1, OnDamageDealt stores the health lost in calmness, and CounterChance answers
// 1000.
constexpr std::string_view kConsequenceProject = R"(
component Rewarding for fighter { fn KillReward(killer, amount) { return amount + 1; } }
component Counting for fighter { fn OnDamageDealt(target, weapon, lost) { calmness = lost; } }
component Lucky for fighter { fn CounterChance(attacker, chance) { return 1000; } }
hero h_ann { hp = 30; counter_attack = 5.0; attach Counting(); }
hero h_bob { hp = 30; counter_attack = 5.0; attach Lucky(); }
fighter f_orc { hp = 4; max_hp = 50; classic_id = 31; }
fighter f_troll { hp = 4; max_hp = 50; attach Rewarding(); }
weapon w_sword { classic_id = 9; owner = "h_ann"; place = 11; }
weapon w_axe { classic_id = 10; owner = "h_bob"; place = 11; }
weapon w_claw { classic_id = 11; }
weapon w_zap { classic_id = 12; }
weapon w_flint { classic_id = 13; }
)";

// The hit effects a strike asks for, one line each.
class HitEffectsNoted final : public StrikeEffects {
public:
    std::vector<std::string> lines;

    // These calls succeed without a line, so the recorded lines hold only blood, sparks and the
    // shocker light.
    Status flash(World&, Object&, Object*, std::array<float, 3>) override { return success(); }
    Result<int32_t> launchFirstShot(World&, Object&, Object*, std::array<float, 3>) override { return 0; }
    Result<int32_t> launchSecondShot(World&, Object&, Object*, std::array<float, 3>) override { return 0; }
    Status hitEffects(World&, Object&, Object*, std::array<float, 3>, bool) override { return success(); }
    Status bloodBurst(World&, Object& target, Object& attacker) override
    {
        lines.push_back("blood " + std::string(target.name) + " <- " + std::string(attacker.name));
        return success();
    }
    Status flareBurst(World&, Object& target, Object& attacker) override
    {
        lines.push_back("sparks " + std::string(target.name) + " <- " + std::string(attacker.name));
        return success();
    }
    ShockerLight shockerLight(World&, Object* weapon) override
    {
        lines.push_back("shocker " + std::string(weapon ? weapon->name : std::string_view()));
        // The time is negative on purpose, to show that the actor's fade counter ends at 0 and
        // does not wrap round to a huge unsigned number.
        return {.timeout = -4, .range = 250.0f, .level = 75.0f};
    }
};

// A seed whose next draw modulo 1000 is the wanted number.
uint32_t seedDrawing(int wanted)
{
    // Tries seeds from 0 upwards on a generator of its own, so the global one is left untouched.
    // The wanted number must lie between 0 and 999; for any other the loop would never end.
    for (uint32_t seed = 0;; ++seed) {
        crt_rand::Lcg probe;
        probe.seed(seed);
        if (probe.next() % 1000 == wanted) return seed;
    }
}

class StrikeConsequences : public ::testing::Test {
protected:
    FighterRig rig{kConsequenceProject};

    // The blow dealt, then its consequences.
    void strike(uint16_t attacker, uint16_t target, Object* weapon, int32_t amount)
    {
        // The health has to be read before the blow, since afterwards the loss can no longer be
        // told from the amount. A fighter already below zero counts as having 0.
        const int32_t before = std::max(std::stoi(rig.var(target, "hp")), 0);
        // A failed assertion here leaves only this helper, not the test that called it, so the
        // checks after the call still run.
        ASSERT_TRUE(battle::dealDamage(rig.battle, rig.world, target, amount, 0).ok());
        const battle::StrikeOutcome outcome{.attacker = attacker,
                                            .target = target,
                                            .weapon = weapon,
                                            .amount = amount,
                                            .healthBefore = before,
                                            .beforeArmour = amount};
        ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, outcome).ok());
    }
};

TEST_F(StrikeConsequences, AKillGivesTheBonusAndARecord)
{
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {1, 0});
    const uint16_t troll = rig.add("fighter f_troll", BattleSide::Enemy, {2, 0});
    const uint16_t box = rig.add("fighter f_orc", BattleSide::Neutral, {3, 0});
    // The box is made movable and later marked as removed by hand, because dealDamage takes
    // nothing from a neutral fighter and so could not bring it down.
    rig.battle.fighters[box].movable = 1;
    Object* sword = rig.object("weapon w_sword");

    strike(ann, orc, sword, 9);
    // 4 lost: 1.75 × 4 = 7, and the bonus 200 ‰ of 50.
    EXPECT_EQ(rig.battle.fighters[ann].strikeExperience, 17);
    // The hook is told the health really lost, 4, and not the blow of 9.
    EXPECT_EQ(rig.var(ann, "calmness"), "4");
    ASSERT_EQ(rig.battle.fighters[ann].killCount, 1);
    EXPECT_EQ(rig.battle.fighters[ann].kills[0].classicId, 31);
    EXPECT_EQ(rig.battle.fighters[ann].kills[0].count, 1);
    EXPECT_EQ(rig.battle.hasStruckFighter, 1);
    EXPECT_EQ(rig.battle.struckFighter, orc);

    rig.takeLog();
    strike(ann, troll, sword, 2);
    // Two health lost give 1.75 × 2 = 3.5, cut down to 3. There is no bonus and no record, as the
    // troll still has 2 left.
    EXPECT_EQ(rig.battle.fighters[ann].strikeExperience, 17 + 3);
    EXPECT_EQ(rig.battle.fighters[ann].killCount, 1);
    strike(ann, troll, sword, 5);
    // The second blow of 5 finds only 2 health, so it earns 3 again, and the hook raises the kill
    // bonus from 10 to 11: 17 + 3 + 3 + 11 = 34.
    EXPECT_EQ(rig.battle.fighters[ann].strikeExperience, 17 + 3 + 3 + 11);
    EXPECT_TRUE(rig.takeLog().ends_with("  KillReward f_troll: 10 -> 11\n"));
    EXPECT_EQ(rig.battle.fighters[ann].killCount, 2);
    // The first to bleed stays recorded.
    EXPECT_EQ(rig.battle.struckFighter, orc);

    // A box taken off the field gives no bonus and no record.
    rig.battle.fighters[ann].strikeExperience = 0;
    rig.battle.fighters[box].removed = 1;
    // With an amount of 0 the loss itself earns nothing, so a total above 0 could come only from a
    // kill bonus.
    const battle::StrikeOutcome boxed{.attacker = ann, .target = box, .weapon = sword, .amount = 0, .healthBefore = 4};
    ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, boxed).ok());
    EXPECT_EQ(rig.battle.fighters[ann].strikeExperience, 0);
    EXPECT_EQ(rig.battle.fighters[ann].killCount, 2);
}

TEST_F(StrikeConsequences, NoteKillCountsTenKindsAtMost)
{
    BattleFighter killer;
    // A kind is the name together with the id, so twelve ids under one name are twelve kinds. The
    // first ten fill the list and ids 10 and 11 are dropped.
    for (int32_t id = 0; id < 12; ++id) battle::noteKill(killer, "orc", id);
    // The name is matched without regard to case, so this raises the count of kind 3 to 2. Id 11
    // still finds no room, and an empty name counts for nothing, even with an id that is in the
    // list.
    battle::noteKill(killer, "ORC", 3);
    battle::noteKill(killer, "orc", 11);
    battle::noteKill(killer, "", 3);
    ASSERT_EQ(killer.killCount, 10);
    EXPECT_EQ(killer.kills[3].count, 2);
    EXPECT_EQ(killer.kills[9].classicId, 9);
}

TEST_F(StrikeConsequences, AStruckHeroRollsForACounterAttack)
{
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    const uint16_t bob = rig.add("hero h_bob", BattleSide::Hero, {1, 0});
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {2, 0});
    // The results are not kept: the two weapons need only exist in the world, where the heroes'
    // hands are found through owner and place.
    rig.object("weapon w_sword");
    rig.object("weapon w_axe");
    Object* claw = rig.object("weapon w_claw");
    rig.battle.phase = BattlePhase::Enemy;

    const struct {
        std::string_view name;
        uint16_t hero;
        int draw;
        bool asleep, heroesTurn, pending, drawn;
    } cases[] = {
        // counter_attack 5 × counter_step 10: 50 against the draw.
        {"a draw of 50", ann, 50, false, false, true, true},
        {"a draw of 51", ann, 51, false, false, false, true},
        {"asleep", ann, 0, true, false, false, false},
        {"in the heroes' turn", ann, 0, false, true, false, false},
        {"the hook's chance", bob, 999, false, false, true, true},
    };
    for (const auto& c : cases) {
        BattleFighter& hero = rig.battle.fighters[c.hero];
        // The cases share their heroes, so a counter left pending by one case would pass for the
        // result of the next.
        hero.counterPending = 0;
        hero.sleepTurns = c.asleep ? 2 : 0;
        rig.battle.phase = c.heroesTurn ? BattlePhase::Player : BattlePhase::Enemy;
        crt_rand::global.seed(seedDrawing(c.draw));
        // Taken after seeding, so a different state later means that a number was drawn. A hero
        // who is asleep, or struck in the heroes' turn, must not draw at all, or every later
        // random result would shift.
        const uint32_t seeded = crt_rand::global.state;
        const battle::StrikeOutcome outcome{.attacker = orc, .target = c.hero, .weapon = claw, .amount = 3,
                                            .healthBefore = 30, .beforeArmour = 3};
        ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, outcome).ok()) << c.name;
        EXPECT_EQ(rig.battle.fighters[c.hero].counterPending, c.pending ? 1 : 0) << c.name;
        EXPECT_EQ(crt_rand::global.state != seeded, c.drawn) << c.name;
    }
    EXPECT_TRUE(rig.log.find("  CounterChance h_bob: 50 -> 1000\n") != std::string::npos) << rig.log;
}

TEST_F(StrikeConsequences, AHeroWithEmptyHandsNeverCounters)
{
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {2, 0});
    rig.battle.phase = BattlePhase::Enemy;
    // A draw of 0 would win against the chance of 50, so only the empty hand can keep the counter
    // from being set. The unchanged state shows that the roll is skipped and not just lost.
    crt_rand::global.seed(seedDrawing(0));
    const uint32_t seeded = crt_rand::global.state;
    const battle::StrikeOutcome outcome{.attacker = orc, .target = ann, .weapon = nullptr, .amount = 3,
                                        .healthBefore = 30, .beforeArmour = 3};
    ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, outcome).ok());
    EXPECT_EQ(rig.battle.fighters[ann].counterPending, 0);
    EXPECT_EQ(crt_rand::global.state, seeded);
}

TEST_F(StrikeConsequences, TheWeaponClassPutsItsStatesOnTheTarget)
{
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {1, 0});
    Object* sword = rig.object("weapon w_sword");
    // The order matters on a burning target. Freezing first puts the fire out, so the soak can
    // take hold and then be set alight. The other way round, the soak would only restart the burn
    // and the freeze would end it.
    static constexpr std::array<uint8_t, 2> kFreezeThenSoak = {2, 4};
    rows::WeaponClassRow frost;
    frost.classicId = 40;
    frost.effects = kFreezeThenSoak;
    frost.ignitesSoaked = true;
    rig.blocks.publish({}, {frost});
    VarSlot* weaponClass = sword->varById(*names::intern("class"));
    ASSERT_NE(weaponClass, nullptr);
    // This ties the sword to the published row: the class variable must equal the row's classicId,
    // 40.
    weaponClass->value = Value::ofInt(40);
    rig.battle.fighters[orc].burnTurns = 2;
    // The blow is resisted and takes nothing, yet the weapon's states are still put on the target.
    const battle::StrikeOutcome outcome{.attacker = ann, .target = orc, .weapon = sword, .amount = 0,
                                        .healthBefore = 4, .resisted = true};
    ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, outcome).ok());
    // Frozen (the burn out), soaked, and the soak set alight: burning, not frozen.
    EXPECT_EQ(rig.battle.fighters[orc].freezeTurns, 0);
    EXPECT_EQ(rig.battle.fighters[orc].soakTurns, 0);
    EXPECT_EQ(rig.battle.fighters[orc].burnTurns, 3);
    EXPECT_EQ(rig.log, "  f_orc: state 2\n  f_orc: state 4\n  f_orc: state 1\n");
    // A resisted strike draws no blood.
    EXPECT_EQ(rig.battle.hasStruckFighter, 0);
}

TEST_F(StrikeConsequences, HitsShockSparkAndBleed)
{
    HitEffectsNoted effects;
    rig.world.services.strikeEffects = &effects;
    rows::WeaponFlagsRow zap;
    zap.weapon = {"w_zap", 0};
    zap.shock = true;
    zap.sparks = true;  // the shock wins
    rows::WeaponFlagsRow flint;
    flint.weapon = {"w_flint", 0};
    flint.sparks = true;
    const std::array<rows::WeaponFlagsRow, 2> flagRows{zap, flint};
    rows::RowTables tables;
    tables.lists[static_cast<size_t>(rows::WeaponFlagsRow::kSlot)] = {
        reinterpret_cast<const std::byte*>(flagRows.data()), static_cast<uint32_t>(flagRows.size())};
    ASSERT_TRUE(rig.blocks.rules.publishLookup(tables).ok());
    const uint16_t ann = rig.add("hero h_ann", BattleSide::Hero, {0, 0});
    const uint16_t orc = rig.add("fighter f_orc", BattleSide::Enemy, {1, 0});
    const uint16_t troll = rig.add("fighter f_troll", BattleSide::Enemy, {2, 0});
    ActorState& shocked = rig.objectOf(orc).host->actor;

    // The outcome is handed over without dealDamage, so the orc keeps its 4 health and the same
    // strike can be repeated below.
    const battle::StrikeOutcome zapped{.attacker = ann, .target = orc, .weapon = rig.object("weapon w_zap"),
                                       .amount = 1, .healthBefore = 4, .beforeArmour = 1};
    ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, zapped).ok());
    EXPECT_EQ(shocked.fadeMode, 1);
    EXPECT_EQ(shocked.fadeCounter, 0u) << "a negative time is none";
    EXPECT_EQ(shocked.shockLightRange, 250.0f);
    EXPECT_EQ(shocked.shockLightLevel, 75.0f);
    EXPECT_EQ(effects.lines, (std::vector<std::string>{"shocker w_zap", "blood f_orc <- h_ann"}));

    // Fading in or out, the actor keeps its fade; sparks fly for a flint.
    effects.lines.clear();
    // An actor already in a fade is not even asked about: the light service gets no call, so the
    // next lines hold the blood but no shocker line.
    shocked.fadeMode = 3;
    ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, zapped).ok());
    EXPECT_EQ(shocked.fadeMode, 3);
    // With an amount of 0 the flint still throws sparks, but nothing was lost and so there is no
    // blood line for the troll.
    const battle::StrikeOutcome sparked{.attacker = ann, .target = troll, .weapon = rig.object("weapon w_flint"),
                                        .amount = 0, .healthBefore = 4, .beforeArmour = 0};
    ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, sparked).ok());
    EXPECT_EQ(effects.lines, (std::vector<std::string>{"blood f_orc <- h_ann", "sparks f_troll <- h_ann"}));

    // A monitor neither lights up nor bleeds.
    effects.lines.clear();
    // Back to 0, so that a running fade cannot be the reason for the missing light; what is left
    // to stop it is the Monitor trait.
    shocked.fadeMode = 0;
    rig.objectOf(orc).traitMask.set(*traits::bitOf("Monitor"));
    ASSERT_TRUE(battle::strikeConsequences(rig.battle, rig.world, zapped).ok());
    EXPECT_EQ(shocked.fadeMode, 0);
    EXPECT_TRUE(effects.lines.empty());
}

} // namespace
} // namespace qm
