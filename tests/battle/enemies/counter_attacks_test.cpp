// Struck heroes striking back one at a time, and the struck fighter's
// reaction to a hit.
#include "enemy_rig.h"

#include "core/battle_scene.h"
#include "rules/rows/row_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::EnemyRig;

// Must equal the class of w_sword in the project text below, since that number ties the sword to
// its pattern row.
constexpr int32_t kSwordZoneClass = 7;
constexpr rows::ZoneOffset kSwordZoneCentre[] = {{0, 0}};
constexpr rows::PatternStep kSwordReach[] = {{1, 0, rows::PatternStep::Start, 0, 100}};

constexpr std::string_view kCounterProject = R"(
fighter f_ann { walk_range = 3; }
fighter f_bob { walk_range = 3; }
fighter f_orc { walk_range = 3; }
weapon w_sword { class = 7; owner = ""; }
)";

// Notes the blood a hit sheds.
class Bleeding final : public StrikeEffects {
public:
    std::vector<std::string> lines;
    // The other effects report success and record nothing, so a hit leaves just its blood lines to
    // compare.
    Status flash(World&, Object&, Object*, std::array<float, 3>) override { return success(); }
    Result<int32_t> launchFirstShot(World&, Object&, Object*, std::array<float, 3>) override { return 0; }
    Result<int32_t> launchSecondShot(World&, Object&, Object*, std::array<float, 3>) override { return 0; }
    Status hitEffects(World&, Object&, Object*, std::array<float, 3>, bool) override { return success(); }
    Status bloodBurst(World&, Object& target, Object& attacker) override
    {
        // The attacker is named first: "f_orc bleeds f_ann" means the orc struck Ann.
        lines.push_back(std::string(attacker.name) + " bleeds " + std::string(target.name));
        return success();
    }
};

// Ann and Bob, heroes, stand left of the orc; the sword reaches the next tile to the right.
class CounterAttacks : public ::testing::Test {
protected:
    // Ann stands in column 0, Bob in column 2 and the orc in column 3, so Bob's one-tile reach
    // touches the orc while Ann's ends on the empty tile.
    EnemyRig rig{kCounterProject,
                 {"A.BO"},
                 {{'A', "fighter f_ann", BattleSide::Hero},
                  {'B', "fighter f_bob", BattleSide::Hero},
                  {'O', "fighter f_orc", BattleSide::Enemy}}};
    std::vector<rows::PatternRow> patterns;
    testing::Recorder recorder;
    Bleeding bleeding;

    void SetUp() override
    {
        rows::PatternRow zone;
        zone.classicId = kSwordZoneClass;
        zone.effects[0] = kSwordZoneCentre;
        zone.rays = kSwordReach;
        patterns.push_back(zone);
        rows::RowTables tables;
        tables.set<rows::PatternRow>(patterns);
        ASSERT_TRUE(rig.world.rules.publishLookup(tables).ok());
        // One recorder serves both animations and combat texts, so its lines also show the order
        // between the two.
        rig.world.services.animation = &recorder;
        rig.world.services.combatTexts = &recorder;
        rig.world.services.strikeEffects = &bleeding;
        rig.battle.phase = BattlePhase::Enemy;
    }

    // Names the weapon after its owner and writes that owner into its variable, by which the tests
    // expect a hero to be given the right sword. Null comes back if the weapon could not be made;
    // a weapon without the variable is returned unchanged.
    Object* sword(std::string_view owner)
    {
        Object* weapon = rig.blocks.made("weapon w_sword", std::string("sword_") + std::string(owner));
        if (VarSlot* slot = weapon ? getVar<"owner">(*weapon) : nullptr) slot->value = Value::ofString(owner);
        return weapon;
    }
};

// Both heroes are pending, and each call may start one counter-attack: Ann first, then Bob, then
// none. Starting one clears that hero's mark, selects the hero, hands over the weapon and enters
// the counter phase.
TEST_F(CounterAttacks, OnlyTheFirstPendingHeroCountersAtATime)
{
    Object* annSword = sword("f_ann");
    Object* bobSword = sword("f_bob");
    rig.fighter("f_ann").counterPending = 1;
    rig.fighter("f_bob").counterPending = 1;

    const Result<bool> first = battle::counterAttacks(rig.battle, rig.world);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(*first);
    EXPECT_EQ(rig.battle.phase, BattlePhase::Counter);
    EXPECT_EQ(rig.battle.selected, rig.indexOf("f_ann"));
    EXPECT_EQ(rig.battle.hasSelected, 1);
    // The selection is held twice, as an index in the battle and as a name in the world, and the
    // two have to agree.
    EXPECT_EQ(rig.world.selectedHero, "f_ann");
    EXPECT_EQ(rig.fighter("f_ann").weapon, annSword);
    EXPECT_EQ(rig.fighter("f_ann").counterPending, 0);
    EXPECT_EQ(rig.fighter("f_bob").counterPending, 1) << "Bob waits for Ann's counter-attack to settle";
    EXPECT_EQ(rig.log, "  f_ann: counterattack\n");
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"f_ann shows Counterattack as 10", "f_ann plays defend_end"}));
    ASSERT_FALSE(rig.world.sound.sounds.empty());
    EXPECT_EQ(rig.world.sound.sounds.back().name, "selecthero");
    EXPECT_FALSE(rig.battle.aimTiles.empty()) << "the counter-attacker's aim tiles";

    // Stands in for a settled counter-attack, so the next call looks for a pending hero again.
    rig.battle.phase = BattlePhase::Enemy;
    const Result<bool> second = battle::counterAttacks(rig.battle, rig.world);
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(*second);
    EXPECT_EQ(rig.battle.selected, rig.indexOf("f_bob"));
    EXPECT_EQ(rig.fighter("f_bob").weapon, bobSword);

    rig.battle.phase = BattlePhase::Enemy;
    const Result<bool> none = battle::counterAttacks(rig.battle, rig.world);
    ASSERT_TRUE(none.ok());
    // With no mark left the call succeeds with false and leaves the phase alone.
    EXPECT_FALSE(*none);
    EXPECT_EQ(rig.battle.phase, BattlePhase::Enemy);
}

TEST_F(CounterAttacks, APendingHeroThatCannotStrikeLosesItsMark)
{
    struct Case {
        const char* name;
        // Ann is unable to strike in every row and Bob is armed in every row, so his mark alone
        // decides whether a counter-attack starts.
        bool annArmed, annRemoved, bobPending;
        bool counters;
        const char* selected;
    };
    const Case cases[] = {
        {"Ann has no weapon: Bob counters", false, false, true, true, "f_bob"},
        {"Ann is dead: Bob counters", true, true, true, true, "f_bob"},
        {"Ann has no weapon and nobody else is pending", false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        // A rig per row keeps the marks, weapons and phase of one row out of the next.
        EnemyRig fresh{kCounterProject,
                       {"A.BO"},
                       {{'A', "fighter f_ann", BattleSide::Hero},
                        {'B', "fighter f_bob", BattleSide::Hero},
                        {'O', "fighter f_orc", BattleSide::Enemy}}};
        rows::RowTables tables;
        tables.set<rows::PatternRow>(patterns);
        ASSERT_TRUE(fresh.world.rules.publishLookup(tables).ok());
        fresh.world.services.animation = &recorder;
        fresh.world.services.combatTexts = &recorder;
        fresh.battle.phase = BattlePhase::Enemy;
        const auto arm = [&](std::string_view owner) {
            Object* weapon = fresh.blocks.made("weapon w_sword", std::string("sword_") + std::string(owner));
            if (VarSlot* slot = weapon ? getVar<"owner">(*weapon) : nullptr) slot->value = Value::ofString(owner);
        };
        if (c.annArmed) arm("f_ann");
        arm("f_bob");
        fresh.fighter("f_ann").counterPending = 1;
        // In the second row she is armed, so removal is the one reason she cannot strike.
        fresh.fighter("f_ann").removed = c.annRemoved ? 1 : 0;
        fresh.fighter("f_bob").counterPending = c.bobPending ? 1 : 0;
        const Result<bool> started = battle::counterAttacks(fresh.battle, fresh.world);
        ASSERT_TRUE(started.ok()) << c.name;
        EXPECT_EQ(*started, c.counters) << c.name;
        // The mark goes even though no strike follows, so a hero unable to counter is not
        // considered again on a later call.
        EXPECT_EQ(fresh.fighter("f_ann").counterPending, 0) << c.name;
        EXPECT_EQ(fresh.battle.phase, c.counters ? BattlePhase::Counter : BattlePhase::Enemy) << c.name;
        if (c.counters) {
            EXPECT_EQ(fresh.battle.selected, fresh.indexOf(c.selected)) << c.name;
        }
    }
}

TEST_F(CounterAttacks, TheCounterPhaseReturnsToTheEnemiesTurn)
{
    sword("f_bob");
    rig.fighter("f_bob").counterPending = 1;
    // The enemy phase's own tick starts the counter-attack here, not a direct call.
    ASSERT_TRUE(battle::tick(rig.battle, rig.world, rig.parts, rig.texts).ok());
    ASSERT_EQ(rig.battle.phase, BattlePhase::Counter);
    // Bob's reach covers a single tile, the orc's, which is the target of the attack below.
    ASSERT_EQ(rig.battle.aimTiles.size(), 1u);
    // The player strikes the orc back.
    const uint16_t bob = rig.indexOf("f_bob");
    ASSERT_TRUE(battle::beginAttack(rig.battle, rig.world, rig.parts, bob, rig.fighter("f_bob").weapon,
                                    rig.battle.aimTiles[0])
                    .ok());
    // The limit of 100 ticks turns a phase that does not end into a failed check instead of a
    // hang.
    for (int tick = 0; tick < 100 && rig.battle.phase == BattlePhase::Counter; ++tick)
        ASSERT_TRUE(battle::tick(rig.battle, rig.world, rig.parts, rig.texts).ok());
    EXPECT_EQ(rig.battle.phase, BattlePhase::Enemy);
    // One entry shows that the strike happened once, with Bob's own sword.
    EXPECT_EQ(rig.parts.attacks, std::vector<std::string>{"f_bob sword_f_bob"});
}

// A hit is answered with an animation and blood while the struck fighter is still in the battle; a
// removed one gets neither.
TEST_F(CounterAttacks, TheStruckFighterReactsToTheHit)
{
    struct Case {
        const char* name;
        bool struck;
        bool removed;
        std::vector<std::string> animations;
        std::vector<std::string> blood;
    };
    const Case cases[] = {
        {"struck", true, false, {"f_ann plays hit"}, {"f_orc bleeds f_ann"}},
        {"struck dead", true, true, {}, {}},
        {"nobody struck", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        recorder.lines.clear();
        bleeding.lines.clear();
        BattleFighter& ann = rig.fighter("f_ann");
        ann.removed = c.removed ? 1 : 0;
        rig.battle.struckFighter = rig.indexOf("f_ann");
        // The index stays set in every row, so this flag alone says whether it counts.
        rig.battle.hasStruckFighter = c.struck ? 1 : 0;
        ASSERT_TRUE(battle::playHitReaction(rig.battle, rig.world, rig.indexOf("f_orc")).ok()) << c.name;
        EXPECT_EQ(recorder.lines, c.animations) << c.name;
        EXPECT_EQ(bleeding.lines, c.blood) << c.name;
        if (ann.object->host) {
            EXPECT_EQ(ann.object->host->actor.restarted, c.animations.empty() ? 0 : 1) << c.name;
            // Cleared by hand, or the first row's restart would still show in the rows that expect
            // none.
            ann.object->host->actor.restarted = 0;
        }
    }
}

} // namespace
} // namespace qm
